// The relay's loop on Windows: window messages and timers bring work to
// the UI thread.
#ifndef DIDEDUDU_WIN32_WINDOW_RELAY_THREADS_H_
#define DIDEDUDU_WIN32_WINDOW_RELAY_THREADS_H_

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "relay/relay_threads.h"
#include "util/mutex.h"

namespace didedudu {

// A posted task waits in a locked queue and a WM_RELAY_TASK message is
// posted to the window for it; the window procedure calls runNextTask. So
// tasks run on the UI thread, in the order posted, behind the socket
// events already queued, and also inside modal loops (dialogs, menus,
// message boxes), which dispatch the window's messages.
class WindowRelayThreads : public RelayThreads {
 public:
  ~WindowRelayThreads() override { discardTasks(); }

  // The window that receives WM_RELAY_TASK; set before the first post.
  void setWindow(HWND window);

  // From any thread. A task that cannot be posted (no window, or it is
  // gone) is destroyed unrun.
  void postToUiThread(std::function<void()> task) override;

  // Timer ids below this one are the shell's own (the animation).
  static constexpr UINT_PTR kFirstTimerId = 1000;
  // For WM_TIMER with an id of setTimer: stops that timer and runs its
  // task once; an id cancelled meanwhile (its WM_TIMER already queued)
  // finds nothing. UI thread.
  void runTimer(UINT_PTR id);

  // For WM_RELAY_TASK: runs the oldest waiting task, if any. UI thread.
  void runNextTask();
  // Destroys every waiting task unrun; for the end of the message loop.
  void discardTasks();

 protected:
  // A window timer (SetTimer) with an id of its own, from kFirstTimerId
  // on, never reused; the window procedure hands WM_TIMER with such an id
  // to runTimer. cancelTimer kills it (KillTimer) and drops its task.
  std::uint64_t setTimer(std::chrono::milliseconds delay,
                         std::function<void()> task) override;
  void cancelTimer(std::uint64_t id) override;

 private:
  HWND window() EXCLUDES(mutex_);

  Mutex mutex_;
  HWND window_ GUARDED_BY(mutex_) = nullptr;
  std::uint64_t next_serial_ GUARDED_BY(mutex_) = 0;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> tasks_
      GUARDED_BY(mutex_);
  // UI thread only.
  UINT_PTR next_timer_id_ = kFirstTimerId;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINDOW_RELAY_THREADS_H_
