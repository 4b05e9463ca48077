// How the relay runs the connection thread and hands its result back to
// the UI thread.
#ifndef DIDEDUDU_RELAY_RELAY_THREADS_H_
#define DIDEDUDU_RELAY_RELAY_THREADS_H_

#include <chrono>
#include <functional>

namespace didedudu {

// Lives as long as the ConnectionRelay and every thread it started.
class RelayThreads {
 public:
  virtual ~RelayThreads() = default;

  // Runs `procedure` on a new thread, started at once. Called on the UI
  // thread by ConnectionRelay::restartListener and after a failed event
  // registration. At most one procedure accepts at a time; one whose
  // listener was replaced while it looked up or connected may still finish
  // that step, then ends without a word. The procedure ends by itself
  // (when it has handed a link over, or its listener was closed); the
  // driver need not keep the thread, but must not destroy what the
  // procedure uses (Network, RelayUi, this object) while it may still run.
  virtual void startConnectionThread(std::function<void()> procedure) = 0;

  // Queues `task` to run on the UI thread, in the same queue as the socket
  // events and after every event queued before it (the Windows driver
  // posts a window message; the Linux driver wakes its poll loop). Called
  // from the connection thread, and from the UI thread when the relay
  // continues a burst of work later. A task that can no longer run (the
  // loop has ended) is destroyed unrun; destroying it releases what it
  // holds. Tasks refer to the ConnectionRelay: none may run after it is
  // destroyed.
  virtual void postToUiThread(std::function<void()> task) = 0;

  // Like postToUiThread, but the task runs once `delay` has passed (a
  // timer of the UI thread's loop). UI thread only. Tasks whose times have
  // come run in the order of those times; the same rules of destruction
  // apply.
  virtual void postDelayed(std::chrono::milliseconds delay,
                           std::function<void()> task) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_THREADS_H_
