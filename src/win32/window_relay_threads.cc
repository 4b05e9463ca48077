/*
 * Work reaches the UI thread here by two routes: a locked queue that any thread may fill, with one
 * window message per task, and window timers that only the UI thread touches. Each entry is taken
 * out of its container before it runs, so a task may post further work, and a nested message loop
 * cannot run it twice. After discardTasks the window is null, and later posts on either route are
 * dropped unrun.
 */
#include "win32/window_relay_threads.h"

#include <algorithm>
#include <memory>

#include "win32/window_messages.h"

namespace didedudu {
void WindowRelayThreads::setWindow(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_ = window;
}

void WindowRelayThreads::postToUiThread(std::function<void()> task) {
  // Declared outside the locked block because destroying a task can run destructors of what it
  // captured; if one of them posted again under the lock, it would deadlock on this non-recursive
  // mutex.
  std::function<void()> unrun;
  {
    std::lock_guard<std::mutex> lock(mutex_);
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

void WindowRelayThreads::postDelayed(std::chrono::milliseconds delay,
                                     std::function<void()> task) {
  HWND window;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window = window_;
  }
  if (window == nullptr) return;
  const UINT_PTR id = next_timer_id_++;
  // Past the largest id the counter wraps to 0, so it restarts at 1000, clear of the shell's own
  // timer ids.
  if (next_timer_id_ == 0) next_timer_id_ = kFirstTimerId;
  // A zero or negative delay is raised to the system minimum, 10 ms.
  const auto ms = std::max<std::chrono::milliseconds::rep>(USER_TIMER_MINIMUM,
                                                           delay.count());
  if (SetTimer(window, id, static_cast<UINT>(ms), nullptr) == 0) return;
  timers_[id] = std::move(task);
}

void WindowRelayThreads::runTimer(UINT_PTR id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  std::function<void()> task = std::move(it->second);
  timers_.erase(it);
  HWND window;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window = window_;
  }
  // A window timer repeats until killed, so this makes it fire once.
  if (window != nullptr) KillTimer(window, id);
  if (task) task();
}

void WindowRelayThreads::runNextTask() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front().second);
    tasks_.pop_front();
  }
  if (task) task();
}

void WindowRelayThreads::discardTasks() {
  std::deque<std::pair<std::uint64_t, std::function<void()>>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(tasks_);
    window_ = nullptr;
  }
  timers_.clear();
}

}  // namespace didedudu
