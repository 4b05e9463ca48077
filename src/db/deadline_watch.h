// Tells the thread that runs statements that their deadline has passed,
// without that thread reading the clock: a watcher thread sleeps until the
// deadline and then raises a flag, which the progress handler and the
// allocator read as a plain load.
#ifndef DIDEDUDU_DB_DEADLINE_WATCH_H_
#define DIDEDUDU_DB_DEADLINE_WATCH_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "util/mutex.h"

namespace didedudu {

// One per database. arm() and restore() are called from the one thread that
// runs statements; late() and lateFlag() may be read from any thread. The
// watcher thread starts at the first arm() with a deadline still ahead and
// ends in stop() or the destructor. The watch reads the clock once per
// arm(), and once per restore() only when the flag is up.
class DeadlineWatch {
 public:
  using Clock = std::chrono::steady_clock;

  DeadlineWatch() = default;
  ~DeadlineWatch();  // stop()
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // Watches `deadline`, or the one already watched when that is earlier (a
  // nested scope never extends the outer one), and returns what was watched
  // before, to give to restore(). Arming with nothing watched before lowers
  // the flag first; a deadline that has passed raises it at once.
  Clock::time_point arm(Clock::time_point deadline);

  // Watches `previous` (what arm() returned) again: the flag goes down
  // unless `previous` has passed too. Clock::time_point::max() watches
  // nothing.
  void restore(Clock::time_point previous);

  // Whether the deadline being watched has passed (from the moment the
  // watcher sees it pass until restore()).
  bool late() const { return late_.load(std::memory_order_relaxed); }
  const std::atomic<bool>* lateFlag() const { return &late_; }

  // Ends the watcher thread; the flag stays as it is. Idempotent.
  void stop();

 private:
  void watch();

  std::atomic<bool> late_{false};
  Mutex mutex_;
  std::condition_variable wake_;
  Clock::time_point deadline_ GUARDED_BY(mutex_) = Clock::time_point::max();
  // When the watcher wakes next on its own (max while it waits to be told):
  // a deadline before it needs a wake-up, any other none.
  Clock::time_point wakes_at_ GUARDED_BY(mutex_) = Clock::time_point::max();
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_DEADLINE_WATCH_H_
