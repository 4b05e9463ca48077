#include "win32/window_relay_threads.h"

#include <algorithm>
#include <memory>

#include "win32/window_messages.h"

namespace didedudu {
void WindowRelayThreads::setWindow(HWND window) {
  MutexLock lock(mutex_);
  window_ = window;
}

void WindowRelayThreads::postToUiThread(std::function<void()> task) {
  std::function<void()> unrun;
  {
    MutexLock lock(mutex_);
    const std::uint64_t serial = next_serial_++;
    tasks_.emplace_back(serial, std::move(task));
    // Posting under the lock keeps messages and queue in the same order.
    if (window_ != nullptr && PostMessageA(window_, WM_RELAY_TASK, 0, 0))
      return;
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
      if (it->first == serial) {
        unrun = std::move(it->second);
        tasks_.erase(it);
        break;
      }
    }
  }
  // `unrun` is destroyed here, outside the lock.
}

HWND WindowRelayThreads::window() {
  MutexLock lock(mutex_);
  return window_;
}

std::uint64_t WindowRelayThreads::setTimer(std::chrono::milliseconds delay,
                                           std::function<void()> task) {
  // UINT_PTR is 64 bits wide on this target: the id never wraps.
  const UINT_PTR id = next_timer_id_++;
  const HWND window = this->window();
  if (window == nullptr) return id;  // the task is destroyed unrun
  // Held within what SetTimer takes (about 24.8 days): a longer delay cut
  // to 32 bits would wrap round to a short one.
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(
      delay.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (SetTimer(window, id, static_cast<UINT>(ms), nullptr) == 0) return id;
  timers_[id] = std::move(task);
  return id;
}

void WindowRelayThreads::cancelTimer(std::uint64_t id) {
  auto it = timers_.find(static_cast<UINT_PTR>(id));
  if (it == timers_.end()) return;  // it has run, or is running
  std::function<void()> task = std::move(it->second);
  timers_.erase(it);
  if (const HWND window = this->window()) KillTimer(window, id);
  // `task` is destroyed last: its captures may cancel other timers.
}

void WindowRelayThreads::runTimer(UINT_PTR id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  std::function<void()> task = std::move(it->second);
  timers_.erase(it);
  if (const HWND window = this->window()) KillTimer(window, id);
  if (task) task();
}

void WindowRelayThreads::runNextTask() {
  std::function<void()> task;
  {
    MutexLock lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front().second);
    tasks_.pop_front();
  }
  if (task) task();
}

void WindowRelayThreads::discardTasks() {
  std::deque<std::pair<std::uint64_t, std::function<void()>>> dropped;
  {
    MutexLock lock(mutex_);
    dropped.swap(tasks_);
    window_ = nullptr;
  }
  // Taken out first: a task's captures may cancel other timers as they go.
  std::map<UINT_PTR, std::function<void()>> timers;
  timers.swap(timers_);
}

}  // namespace didedudu
