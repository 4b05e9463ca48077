#include "posix/poll_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

namespace didedudu {
namespace {

// The handler may only write to a pipe, so it finds it here.
std::atomic<int> g_signal_pipe{-1};  // lock-free, so safe in a handler
volatile std::sig_atomic_t g_signalled = 0;

// Restores errno because the signal may land between a failed call and the test of its errno. The
// flag carries the stop; the byte only ends the wait, even when the signal comes just before poll
// starts.
void onStopSignal(int) {
  const int saved = errno;
  g_signalled = 1;
  const int pipe = g_signal_pipe.load();
  if (pipe >= 0) {
    const char byte = 's';
    ssize_t ignored = ::write(pipe, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void setStopHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

PollLoop::PollLoop() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
  g_signalled = 0;
  g_signal_pipe = wake_write_;
  setStopHandler(onStopSignal);
}

PollLoop::~PollLoop() {
  // Taken out first: a task's captures may cancel other timers as they go.
  std::vector<Timer> timers;
  timers.swap(timers_);
  timers.clear();
  releaseSignals();
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
}

void PollLoop::releaseSignals() {
  setStopHandler(SIG_DFL);
  g_signal_pipe = -1;
}

PollLoop::Watched* PollLoop::find(SocketId id) {
  for (Watched& w : watched_)
    if (w.id == id) return &w;
  return nullptr;
}

void PollLoop::setEvents(SocketId id, short events) {
  if (Watched* w = find(id)) w->events = events;
}

void PollLoop::unwatch(SocketId id) {
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                [id](const Watched& w) { return w.id == id; }),
                 watched_.end());
}

void PollLoop::watchReady(int fd, SocketId id, short events,
                          std::function<void(short)> ready) {
  Watched w;
  w.fd = fd;
  w.id = id;
  w.events = events;
  w.ready = std::move(ready);
  watched_.push_back(std::move(w));
}

void PollLoop::wakeSoon(SocketId id) { wakes_.push_back(id); }

void PollLoop::runWakes() {
  // Only the wakes asked for so far: one asked from a wake waits for the
  // next round.
  std::vector<SocketId> batch;
  batch.swap(wakes_);
  for (SocketId id : batch) deliver(id, 0);
}

void PollLoop::postToUiThread(std::function<void()> task) {
  {
    MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake();
}

std::uint64_t PollLoop::setTimer(std::chrono::milliseconds delay,
                                 std::function<void()> task) {
  const std::uint64_t id = ++last_timer_id_;
  timers_.push_back(
      Timer{std::chrono::steady_clock::now() + delay, id, std::move(task)});
  return id;
}

void PollLoop::cancelTimer(std::uint64_t id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [id](const Timer& t) { return t.id == id; });
  if (it == timers_.end()) return;  // it has run, or is running
  // Destroyed after the erase: its captures may cancel other timers.
  std::function<void()> task = std::move(it->task);
  timers_.erase(it);
}

int PollLoop::pollTimeout() const {
  if (!wakes_.empty()) return 0;
  if (timers_.empty()) return -1;
  auto due = timers_.front().due;
  for (const Timer& t : timers_) due = std::min(due, t.due);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      due - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
      0, std::min<std::chrono::milliseconds::rep>(left.count(), 60000)));
}

void PollLoop::runDueTimers() {
  // One at a time, each taken from the list before it runs, so a task may
  // cancel any timer, one due in this same round too. Timers set meanwhile
  // wait for the next round.
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t last = last_timer_id_;
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->due > now || it->id > last) continue;
      if (next == timers_.end() || it->due < next->due ||
          (it->due == next->due && it->id < next->id))
        next = it;
    }
    if (next == timers_.end()) return;
    std::function<void()> task = std::move(next->task);
    timers_.erase(next);
    task();
  }
}

void PollLoop::wake() {
  const char byte = 't';
  ssize_t ignored = ::write(wake_write_, &byte, 1);  // a full pipe wakes too
  (void)ignored;
}

void PollLoop::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    MutexLock lock(mutex_);
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

void PollLoop::deliver(SocketId id, short revents) {
  Watched* w = find(id);  // an earlier callback may have closed it
  if (w == nullptr) return;
  std::function<void(short)> ready = w->ready;  // it may unwatch itself
  ready(revents);
}

bool PollLoop::run(const std::function<bool()>& keep_running) {
  std::vector<pollfd> fds;
  std::vector<SocketId> ids;
  while (!g_signalled && keep_running()) {
    fds.clear();
    ids.clear();
    fds.push_back({wake_read_, POLLIN, 0});
    for (const Watched& w : watched_) {
      if (w.events == 0) continue;
      fds.push_back({w.fd, w.events, 0});
      ids.push_back(w.id);
    }
    if (::poll(fds.data(), fds.size(), pollTimeout()) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents != 0) {
      char drain[64];
      while (::read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    if (g_signalled) break;
    runPosted();
    runDueTimers();
    for (size_t i = 1; i < fds.size(); ++i)
      if (fds[i].revents != 0) deliver(ids[i - 1], fds[i].revents);
    runWakes();
  }
  return g_signalled != 0;
}

}  // namespace didedudu
