// The console front end's UI thread: a poll loop that tells the sockets
// (streams, the listener, game connects) when they are ready, runs posted
// tasks and timers, and stops on SIGINT or SIGTERM.
#ifndef DIDEDUDU_POSIX_POLL_LOOP_H_
#define DIDEDUDU_POSIX_POLL_LOOP_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "relay/relay_threads.h"
#include "relay/socket_types.h"
#include "util/mutex.h"

namespace didedudu {

// One per process (it owns the SIGINT and SIGTERM handlers while it
// exists). Created, run and destroyed on the UI thread; postToUiThread may
// be called from any thread. Sockets are watched by id, and ids are never
// reused, so an event can never reach a later socket with the same fd.
// Starts no thread.
class PollLoop : public RelayThreads {
 public:
  PollLoop();
  ~PollLoop() override;  // restores the signals
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  // Calls `ready` from the loop with poll's revents whenever poll reports
  // any of `events` (or a hang-up or error) on `fd`, until unwatch(id);
  // `ready` may unwatch it. A socket watched for no events is not polled
  // at all, so a hung-up one that nobody reads does not spin the loop.
  // UI thread.
  void watchReady(int fd, SocketId id, short events,
                  std::function<void(short revents)> ready);
  void setEvents(SocketId id, short events);
  void unwatch(SocketId id);
  bool watching(SocketId id) { return find(id) != nullptr; }
  // Calls the `ready` of `id` with revents 0 once, at the end of this
  // round of the loop (or the next, when called from there): a stream's
  // writes of one round go out together. Dropped when `id` is unwatched
  // first. UI thread.
  void wakeSoon(SocketId id);

  void postToUiThread(std::function<void()> task) override;

  // Delivers readiness and runs posted tasks until SIGINT or SIGTERM
  // arrives or `keep_running` (asked after each round) says no. Returns
  // true when a signal ended it.
  bool run(const std::function<bool()>& keep_running);

  // Gives SIGINT and SIGTERM back their default action, so that a second
  // one ends a shutdown that waits too long. Idempotent.
  void releaseSignals();

 protected:
  std::uint64_t setTimer(std::chrono::milliseconds delay,
                         std::function<void()> task) override;
  void cancelTimer(std::uint64_t id) override;

 private:
  struct Watched {
    int fd = -1;
    SocketId id = kNoSocket;
    short events = 0;
    std::function<void(short)> ready;
  };
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::uint64_t id;  // counts up: keeps timers due at once in order
    std::function<void()> task;
  };

  Watched* find(SocketId id);
  void wake();
  void runPosted();
  void runDueTimers();
  // Milliseconds until the next timer is due, -1 when none is set.
  int pollTimeout() const;
  void deliver(SocketId id, short revents);
  void runWakes();

  int wake_read_ = -1;
  int wake_write_ = -1;
  std::vector<Watched> watched_;
  Mutex mutex_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  std::vector<Timer> timers_;    // UI thread only
  std::vector<SocketId> wakes_;  // UI thread only
  std::uint64_t last_timer_id_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POLL_LOOP_H_
