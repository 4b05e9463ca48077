// The console front end's UI thread: a poll loop that delivers socket
// events to the ConnectionRelay, runs tasks posted by connection threads,
// and stops on SIGINT or SIGTERM.
#ifndef DIDEDUDU_POSIX_POLL_LOOP_H_
#define DIDEDUDU_POSIX_POLL_LOOP_H_

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "relay/connection_relay.h"
#include "relay/relay_threads.h"
#include "relay/socket_types.h"

namespace didedudu {

// One per process (it owns the SIGINT and SIGTERM handlers while it
// exists). Created, run and destroyed on the UI thread; postToUiThread may
// be called from any thread. Sockets are watched by id, and ids are never
// reused, so an event can never reach a later socket with the same fd.
class PollLoop : public RelayThreads {
 public:
  PollLoop();
  ~PollLoop() override;  // joins the connection threads; restores signals
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  // Watching, from the UI thread (PosixStreamSocket calls these).
  void watch(int fd, SocketId id, SocketRole role);
  void setInterest(SocketId id, bool read, bool write);
  void unwatch(SocketId id);

  void startConnectionThread(std::function<void()> procedure) override;
  void postToUiThread(std::function<void()> task) override;
  void postDelayed(std::chrono::milliseconds delay,
                   std::function<void()> task) override;

  // Delivers events to `relay` and runs posted tasks until SIGINT or
  // SIGTERM arrives or `keep_running` (asked after each round) says no.
  // Returns true when a signal ended it.
  bool run(ConnectionRelay& relay, const std::function<bool()>& keep_running);

  // Gives SIGINT and SIGTERM back their default action, so that a second
  // one ends a shutdown that waits too long. Idempotent.
  void releaseSignals();

  // Waits for every connection thread to end. Their blocking calls must
  // have been woken first (listener closed, connects cancelled).
  void joinConnectionThreads();

 private:
  struct Watched {
    int fd;
    SocketId id;
    SocketRole role;
    bool read = true;
    bool write = false;
    bool hangup_reported = false;
  };
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::uint64_t serial;  // keeps timers due at the same time in order
    std::function<void()> task;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Watched* find(SocketId id);
  void wake();
  void runPosted();
  void runDueTimers();
  // Milliseconds until the next timer is due, -1 when none is set.
  int pollTimeout() const;
  void deliver(ConnectionRelay& relay, SocketId id, short revents);

  int wake_read_ = -1;
  int wake_write_ = -1;
  std::vector<Watched> watched_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::vector<Worker> workers_;
  std::vector<Timer> timers_;  // UI thread only
  std::uint64_t next_timer_serial_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POLL_LOOP_H_
