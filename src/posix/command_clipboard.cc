#include "posix/command_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace didedudu {
namespace {

// How often a running tool is looked at: for its exit, for room in its
// pipe, and for the clipboard's destruction.
constexpr int kPollMs = 10;

bool isRunnable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// posix_spawn's file actions and attributes, released with the object.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// Starts `argv` (program at `program`) in a process group of its own, with
// `input` as its standard input and no output; -1 when it cannot start.
pid_t spawnTool(const std::string& program,
                const std::vector<std::string>& argv, int input) {
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO,
                                   STDERR_FILENO);
  // The worker blocks every signal; the tool gets none blocked, and SIGPIPE
  // back to its default even when the proxy ignores it. Its own group lets
  // a kill reach what the tool started (a script's children).
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF |
                                                  POSIX_SPAWN_SETPGROUP);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                  args.data(), environ) != 0)
    return -1;
  return pid;
}

// Writes what the pipe takes now of `text` from *done on; false when the
// pipe is finished with (all written, or the tool stopped reading).
bool feed(int fd, const std::string& text, size_t* done) {
  while (*done < text.size()) {
    ssize_t n = write(fd, text.data() + *done, text.size() - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0) {
      // EPIPE: the SIGPIPE it raised is pending on this thread, which
      // blocks it; take it away.
      if (errno == EPIPE) {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        timespec now{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
      }
      return false;
    }
    *done += static_cast<size_t>(n);
  }
  return false;
}

}  // namespace

std::string findOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return isRunnable(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;  // never the current directory implicitly
    std::string full = dir + "/" + program;
    if (isRunnable(full)) return full;
  }
  return {};
}

CommandClipboard::CommandClipboard()
    : CommandClipboard(ClipboardHandover::kWorker) {}

CommandClipboard::CommandClipboard(ClipboardHandover handover)
    : CommandClipboard({{"wl-copy"},
                        {"xclip", "-selection", "clipboard"},
                        {"xsel", "--clipboard", "--input"},
                        {"pbcopy"}},
                       Limits(), handover) {}

CommandClipboard::CommandClipboard(
    std::vector<std::vector<std::string>> candidates, Limits limits,
    ClipboardHandover handover)
    : candidates_(std::move(candidates)),
      limits_(limits),
      handover_(handover) {}

bool CommandClipboard::displayReachable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

CommandClipboard::~CommandClipboard() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
    stop_deadline_ = Clock::now() + limits_.shutdown_grace;
  }
  // The waiting text still gets its turn within the grace.
  if (worker_) worker_->finish();
}

bool CommandClipboard::pastStopDeadline() {
  MutexLock lock(mutex_);
  return stopping_ && Clock::now() >= stop_deadline_;
}

void CommandClipboard::setText(std::string_view text) {
  if (handover_ == ClipboardHandover::kLeaveRunning) {
    startToolAndLeave(text);
    return;
  }
  if (!worker_) {
    // The worker starts with every signal blocked, so that SIGINT and
    // SIGTERM reach the thread that waits for them, and a tool's closed
    // pipe gives EPIPE instead of ending the program.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    worker_ = std::make_unique<SerialWorker>();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  worker_->replaceWaiting(0,
                          [this, text = std::string(text)](SerialWorker::Run&) {
                            if (!pastStopDeadline()) copyWithTool(text);
                          });
}

void CommandClipboard::startToolAndLeave(std::string_view text) {
  for (const auto& argv : candidates_) {
    const std::string program = findOnPath(argv[0]);
    if (program.empty()) continue;
    // A memory file holds the whole text, so nothing has to stay behind to
    // feed a pipe.
    const int input = memfd_create("didedudu-clipboard", MFD_CLOEXEC);
    if (input < 0) return;
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(input, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Not waited for: once this process has gone, init reaps the tool.
    if (done == text.size() && lseek(input, 0, SEEK_SET) == 0)
      spawnTool(program, argv, input);
    close(input);
    return;
  }
}

CommandClipboard::Clock::time_point CommandClipboard::killTime(
    Clock::time_point tool_deadline) {
  MutexLock lock(mutex_);
  return stopping_ ? std::min(tool_deadline, stop_deadline_) : tool_deadline;
}

void CommandClipboard::copyWithTool(const std::string& text) {
  for (const auto& argv : candidates_) {
    std::string program = findOnPath(argv[0]);
    if (program.empty()) continue;

    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) return;
    const pid_t pid = spawnTool(program, argv, pipefd[0]);
    close(pipefd[0]);
    if (pid < 0) {
      close(pipefd[1]);
      return;
    }
    // Written as the tool reads, never waiting on a tool that does not.
    int input = pipefd[1];
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
    size_t done = 0;
    const Clock::time_point deadline = Clock::now() + limits_.tool_limit;
    for (;;) {
      if (input >= 0 && !feed(input, text, &done)) {
        close(input);  // the end of its input
        input = -1;
      }
      int status;
      pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid || (ended < 0 && errno != EINTR)) break;
      if (Clock::now() >= killTime(deadline)) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      pollfd room{input, POLLOUT, 0};
      poll(&room, input >= 0 ? 1 : 0, kPollMs);
    }
    if (input >= 0) close(input);
    return;
  }
}

}  // namespace didedudu
