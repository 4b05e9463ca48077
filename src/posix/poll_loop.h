// The console front end's UI thread: a poll loop that delivers socket
// events to the relay, tells the listener and game connects when their
// sockets are ready, runs posted tasks and timers, and stops on SIGINT or
// SIGTERM.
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
#include "relay/socket_event_handler.h"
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

  // Watching, from the UI thread (PosixStreamSocket calls these). The
  // socket's events go to the handler given to run().
  void watch(int fd, SocketId id, SocketRole role);
  void setInterest(SocketId id, bool read, bool write);
  void unwatch(SocketId id);
  // Calls `ready` from the loop whenever poll reports any of `events` (or
  // an error) on `fd`, until unwatch(id); `ready` may unwatch it. For the
  // listener (POLLIN) and a game connect (POLLOUT). UI thread.
  void watchReady(int fd, SocketId id, short events,
                  std::function<void()> ready);

  void postToUiThread(std::function<void()> task) override;

  // Delivers events to `handler` and runs posted tasks until SIGINT or
  // SIGTERM arrives or `keep_running` (asked after each round) says no.
  // Returns true when a signal ended it.
  bool run(SocketEventHandler& handler,
           const std::function<bool()>& keep_running);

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
    SocketRole role = SocketRole::kClient;
    bool read = true;
    bool write = false;
    bool hangup_reported = false;
    short ready_events = 0;  // with `ready`: a readiness watch
    std::function<void()> ready;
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
  void deliver(SocketEventHandler& handler, SocketId id, short revents);

  int wake_read_ = -1;
  int wake_write_ = -1;
  std::vector<Watched> watched_;
  Mutex mutex_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  std::vector<Timer> timers_;  // UI thread only
  std::uint64_t last_timer_id_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POLL_LOOP_H_
