// The Windows clipboard, as the query replies use it.
#ifndef DIDEDUDU_WIN32_WINDOWS_CLIPBOARD_H_
#define DIDEDUDU_WIN32_WINDOWS_CLIPBOARD_H_

#include <string>

#include "query/clipboard.h"

namespace didedudu {

// Puts text on the clipboard as CF_TEXT for the program's main window,
// found by its window class name at each copy. Every failure (clipboard
// busy, no memory) is silent; the clipboard is then left empty or as it
// was. UI thread.
class WindowsClipboard : public Clipboard {
 public:
  explicit WindowsClipboard(std::string window_class)
      : window_class_(std::move(window_class)) {}

  // Opens the clipboard, empties it, and hands it a movable global block
  // holding `text` and a terminating zero, which the clipboard then owns.
  void setText(std::string_view text) override;

 private:
  std::string window_class_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINDOWS_CLIPBOARD_H_
