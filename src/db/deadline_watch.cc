#include "db/deadline_watch.h"

#include <algorithm>

namespace didedudu {

DeadlineWatch::~DeadlineWatch() { stop(); }

DeadlineWatch::Clock::time_point DeadlineWatch::arm(
    Clock::time_point deadline) {
  bool tell = false;
  Clock::time_point previous;
  {
    MutexLock lock(mutex_);
    previous = deadline_;
    if (previous == Clock::time_point::max())
      late_.store(false, std::memory_order_relaxed);
    deadline_ = std::min(previous, deadline);
    if (deadline_ == previous) return previous;
    if (deadline_ <= Clock::now()) {
      late_.store(true, std::memory_order_relaxed);
      return previous;
    }
    if (!thread_.joinable() && !stopping_)
      thread_ = std::thread([this] { watch(); });
    tell = deadline_ < wakes_at_;
  }
  // The watcher sleeps past the new deadline: wake it to sleep shorter.
  if (tell) wake_.notify_one();
  return previous;
}

void DeadlineWatch::restore(Clock::time_point previous) {
  bool tell = false;
  {
    MutexLock lock(mutex_);
    deadline_ = previous;
    if (previous == Clock::time_point::max()) {
      late_.store(false, std::memory_order_relaxed);
    } else if (late() && Clock::now() < previous) {
      late_.store(false, std::memory_order_relaxed);
      tell = previous < wakes_at_;
    }
  }
  if (tell) wake_.notify_one();
}

void DeadlineWatch::stop() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void DeadlineWatch::watch() {
  MutexLock lock(mutex_);
  while (!stopping_) {
    if (deadline_ != Clock::time_point::max() && Clock::now() >= deadline_) {
      late_.store(true, std::memory_order_relaxed);
      wakes_at_ = Clock::time_point::max();  // until restore() or arm()
      lock.wait(wake_);
    } else {
      // A deadline further off than the one slept for needs no wake-up:
      // the watcher looks again when it wakes.
      wakes_at_ = deadline_;
      if (deadline_ == Clock::time_point::max())
        lock.wait(wake_);
      else
        lock.waitUntil(wake_, deadline_);
    }
  }
}

}  // namespace didedudu
