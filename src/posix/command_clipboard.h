// The console front end's clipboard: the first clipboard tool found on the
// PATH, started directly (no shell) with the text on its standard input.
#ifndef DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_
#define DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "query/clipboard.h"
#include "util/mutex.h"
#include "util/serial_worker.h"
#include "util/thread_annotations.h"

namespace didedudu {

// How setText hands the text to the tool.
enum class ClipboardHandover {
  // A worker thread of the clipboard's own feeds each tool and reaps it:
  // for the proxy, which runs on.
  kWorker,
  // The tool is started at once with the text on a memory file as its
  // standard input, and left to finish on its own (in a process group of
  // its own) however long it takes: for a one-shot query, which exits
  // right after.
  kLeaveRunning,
};

struct ClipboardToolLimits {
  // How long a tool may take (xclip and the like end at once, leaving a
  // process of their own to serve the selection).
  std::chrono::milliseconds tool_limit{3000};
  // How long destroying the clipboard lets a running tool or a waiting
  // text finish before the tool is killed and the text dropped.
  std::chrono::milliseconds shutdown_grace{500};
};

// The tool runs on a worker thread of the clipboard's own, so that neither
// the relay nor shutdown ever waits for it: setText hands the text over and
// returns. The worker starts with the first copy and runs one tool at a
// time; a text that arrives while a tool runs waits, and a newer one
// replaces it (only the latest copy matters). A tool that has not ended
// within `tool_limit` is killed, together with the processes it started,
// and every tool's exit is reaped.
class CommandClipboard : public Clipboard {
 public:
  using Limits = ClipboardToolLimits;

  // Tries, in order: wl-copy; xclip -selection clipboard;
  // xsel --clipboard --input; pbcopy.
  CommandClipboard();
  // For tests: the candidate commands to try, each an argv (a program
  // named with a '/' is taken as it is, not looked up on the PATH).
  explicit CommandClipboard(
      std::vector<std::vector<std::string>> candidates,
      Limits limits = Limits(),
      ClipboardHandover handover = ClipboardHandover::kWorker);
  explicit CommandClipboard(ClipboardHandover handover);
  // Waits at most shutdown_grace (and the kill) for the worker.
  ~CommandClipboard() override;
  CommandClipboard(const CommandClipboard&) = delete;
  CommandClipboard& operator=(const CommandClipboard&) = delete;

  // Returns at once. Silent when no tool is found or it fails.
  void setText(std::string_view text) override;

  // True when a clipboard can be reached at all: a graphical session is
  // named by DISPLAY or WAYLAND_DISPLAY. Without one every tool would fail,
  // some only after a wait.
  static bool displayReachable();

 private:
  using Clock = std::chrono::steady_clock;

  // Runs the first candidate found with `text` on its standard input until
  // it ends or its time is up.
  void copyWithTool(const std::string& text);
  // The moment the running tool must be ended by.
  Clock::time_point killTime(Clock::time_point tool_deadline);
  // ClipboardHandover::kLeaveRunning.
  void startToolAndLeave(std::string_view text);

  const std::vector<std::vector<std::string>> candidates_;
  const Limits limits_;
  const ClipboardHandover handover_;
  // Past the shutdown grace: a waiting text is dropped.
  bool pastStopDeadline();

  Mutex mutex_;
  bool stopping_ GUARDED_BY(mutex_) = false;
  Clock::time_point stop_deadline_ GUARDED_BY(mutex_);
  // Made by the first copy; its jobs are the texts, one owner.
  std::unique_ptr<SerialWorker> worker_;
};

// The full path of `program` on $PATH, or empty when it is not there. A
// program named with a '/' is returned as it is when it can be run.
std::string findOnPath(const std::string& program);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_
