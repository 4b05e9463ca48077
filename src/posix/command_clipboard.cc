#include "posix/command_clipboard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace didedudu {

std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;  // never the current directory implicitly
    std::string full = dir + "/" + program;
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(full.c_str(), X_OK) == 0)
      return full;
  }
  return {};
}

CommandClipboard::CommandClipboard()
    : CommandClipboard({{"wl-copy"},
                        {"xclip", "-selection", "clipboard"},
                        {"xsel", "--clipboard", "--input"},
                        {"pbcopy"}}) {}

CommandClipboard::CommandClipboard(
    std::vector<std::vector<std::string>> candidates)
    : candidates_(std::move(candidates)) {}

void CommandClipboard::setText(std::string_view text) {
  for (const auto& argv : candidates_) {
    std::string program = findOnPath(argv[0]);
    if (program.empty()) continue;

    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[0], STDIN_FILENO);
    int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
      posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(),
                         environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[0]);
    if (devnull >= 0) close(devnull);
    if (rc != 0) {
      close(pipefd[1]);
      return;
    }
    // A tool that exits early must not kill us with SIGPIPE.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(pipefd[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(pipefd[1]);
    sigaction(SIGPIPE, &old, nullptr);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return;
  }
}

}  // namespace didedudu
