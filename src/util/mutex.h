// A mutex that clang's thread-safety analysis knows (std::mutex of
// libstdc++ carries no attributes), and its scoped lock.
#ifndef DIDEDUDU_UTIL_MUTEX_H_
#define DIDEDUDU_UTIL_MUTEX_H_

#include <condition_variable>
#include <mutex>

#include "util/thread_annotations.h"

namespace didedudu {

// std::mutex with the attributes; fields it guards are marked
// GUARDED_BY(the mutex). Any thread.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds `mutex` from construction to destruction. wait() lets it go while
// it waits on `cv`, as std::condition_variable::wait does, and holds it
// again when it returns.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void wait(std::condition_variable& cv) { cv.wait(lock_); }
  template <typename TimePoint>
  void waitUntil(std::condition_variable& cv, TimePoint until) {
    cv.wait_until(lock_, until);
  }
  template <typename Predicate>
  void wait(std::condition_variable& cv, Predicate done) {
    cv.wait(lock_, done);
  }
  template <typename Duration, typename Predicate>
  bool waitFor(std::condition_variable& cv, Duration d, Predicate done) {
    return cv.wait_for(lock_, d, done);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_MUTEX_H_
