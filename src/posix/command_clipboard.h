// The console front end's clipboard: the first clipboard tool found on the
// PATH, started directly (no shell) with the text on its standard input.
#ifndef DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_
#define DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_

#include <string>
#include <vector>

#include "query/clipboard.h"

namespace didedudu {

class CommandClipboard : public Clipboard {
 public:
  // Tries, in order: wl-copy; xclip -selection clipboard;
  // xsel --clipboard --input; pbcopy.
  CommandClipboard();
  // For tests: the candidate commands to try, each an argv.
  explicit CommandClipboard(std::vector<std::vector<std::string>> candidates);

  // Runs the first candidate found on the PATH and waits for it. Silent
  // when none is found or it fails.
  void setText(std::string_view text) override;

 private:
  std::vector<std::vector<std::string>> candidates_;
};

// The full path of `program` on $PATH, or empty when it is not there.
std::string findOnPath(const std::string& program);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_COMMAND_CLIPBOARD_H_
