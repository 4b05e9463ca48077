// How the relay hands work back to the UI thread's loop: posts, timers
// that can be cancelled, and posts that their owner can revoke.
#ifndef DIDEDUDU_RELAY_RELAY_THREADS_H_
#define DIDEDUDU_RELAY_RELAY_THREADS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "util/mutex.h"

namespace didedudu {

class RelayThreads;

// A timer set by RelayThreads::startTimer. Move-only; empty when made by
// default or moved from. Made, used and destroyed on the UI thread; the
// loop that set it must outlive it.
class TimerHandle {
 public:
  TimerHandle() = default;
  TimerHandle(TimerHandle&& other) noexcept;
  // Cancels the timer this handle held, then takes `other`'s.
  TimerHandle& operator=(TimerHandle&& other) noexcept;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  // After this call the timer's task never runs; a task not yet run is
  // destroyed here. Does nothing when empty, or once the task has run (a
  // task may cancel its own timer, or let go of its handle, while it
  // runs). Leaves the handle empty.
  void cancel();
  // Holds a timer that has not been cancelled (its task may have run).
  bool isSet() const { return loop_ != nullptr; }

 private:
  friend class RelayThreads;
  TimerHandle(RelayThreads* loop, std::uint64_t id) : loop_(loop), id_(id) {}

  RelayThreads* loop_ = nullptr;
  std::uint64_t id_ = 0;
};

// The UI thread's loop, as the relay sees it: the one loop that runs the
// socket events, the posted tasks and the timers, one at a time. Each
// front end implements it on its own loop (Linux: the poll loop; Windows:
// the window's message loop). Lives as long as the ConnectionRelay, and
// longer than every TimerHandle and PostScope made on it.
class RelayThreads {
 public:
  virtual ~RelayThreads() = default;

  // Queues `task` to run on the UI thread, in the same queue as the socket
  // events and after every event queued before it (the Windows driver
  // posts a window message; the Linux driver wakes its poll loop). Called
  // from any thread: the look-up and query workers post their answers, and
  // the UI thread continues a burst of work later. A task that can no
  // longer run (the loop has ended) is destroyed unrun; destroying it
  // releases what it holds. A task that may outlive what it refers to
  // is posted through a PostScope instead.
  virtual void postToUiThread(std::function<void()> task) = 0;

  // Sets a timer of the UI thread's loop: `task` runs once on the UI
  // thread when `delay` has passed, unless the handle is cancelled or
  // destroyed first (a handle dropped at once cancels it at once). Tasks
  // whose times have come run in the order of those times, those of the
  // same time in the order set. UI thread.
  [[nodiscard]] TimerHandle startTimer(std::chrono::milliseconds delay,
                                       std::function<void()> task);

 protected:
  // The loop's timers, UI thread only. setTimer returns an id that is
  // never 0 and never returned again; cancelTimer destroys the task of
  // `id` if it has not run, and ignores an id whose task has run or is
  // running. Neither runs a task. A task that cannot be set (the loop has
  // ended) is destroyed unrun.
  virtual std::uint64_t setTimer(std::chrono::milliseconds delay,
                                 std::function<void()> task) = 0;
  virtual void cancelTimer(std::uint64_t id) = 0;

 private:
  friend class TimerHandle;
};

// The posts of one owner: each runs on the UI thread, as
// RelayThreads::postToUiThread would run it, only if the scope still
// lives and has not revoked it by then. An owner (a link, a connect) holds
// one as a member, so that nothing posted for it can run once it has
// gone, whichever thread posted it. Made and destroyed on the UI thread;
// not copied or moved.
class PostScope {
 public:
  // A copyable function that posts `task` on the scope's behalf. Call it
  // from any thread, also after the scope has gone (its tasks then never
  // run); the loop must still live.
  using Poster = std::function<void(std::function<void()>)>;

  explicit PostScope(RelayThreads& loop);
  ~PostScope();  // its posts never run
  PostScope(const PostScope&) = delete;
  PostScope& operator=(const PostScope&) = delete;

  // Any thread.
  void post(std::function<void()> task) const;
  Poster poster() const;
  // The tasks posted so far, through post or any Poster, never run (they
  // are destroyed unrun when the loop comes to them); later posts run as
  // usual. UI thread.
  void revokeAll();

 private:
  struct Token;  // shared by the posts of one generation
  std::shared_ptr<Token> current() const;

  RelayThreads& loop_;
  mutable Mutex mutex_;
  std::shared_ptr<Token> token_ GUARDED_BY(mutex_);
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_THREADS_H_
