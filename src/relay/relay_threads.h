// How the relay hands work back to the UI thread's loop.
#ifndef DIDEDUDU_RELAY_RELAY_THREADS_H_
#define DIDEDUDU_RELAY_RELAY_THREADS_H_

#include <chrono>
#include <functional>

namespace didedudu {

// The UI thread's loop, as the relay sees it: the one loop that runs the
// socket events, the posted tasks and the timers, one at a time. Each
// front end implements it on its own loop (Linux: the poll loop; Windows:
// the window's message loop). Lives as long as the ConnectionRelay.
class RelayThreads {
 public:
  virtual ~RelayThreads() = default;

  // Queues `task` to run on the UI thread, in the same queue as the socket
  // events and after every event queued before it (the Windows driver
  // posts a window message; the Linux driver wakes its poll loop). Called
  // from any thread: the look-up and query workers post their answers, and
  // the UI thread continues a burst of work later. A task that can no
  // longer run (the loop has ended) is destroyed unrun; destroying it
  // releases what it holds. Tasks refer to the ConnectionRelay: none may
  // run after it is destroyed.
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
