// Where the plain copy of each answer goes. The front ends implement it
// (the Windows clipboard, a clipboard tool on Linux); tests record copies.
#ifndef DIDEDUDU_QUERY_CLIPBOARD_H_
#define DIDEDUDU_QUERY_CLIPBOARD_H_

#include <string_view>

namespace didedudu {

// Implementations are silent on failure: a copy that cannot be made changes
// nothing and reports nothing. setText must return promptly (a slow tool
// runs elsewhere), since its caller is the loop: in the proxy the query
// worker's answer carries the copy to the relay, which calls the front
// end's clipboard on the UI thread; a one-shot --query calls it on the
// main thread. The caller keeps the text; the clipboard copies what it
// keeps.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(std::string_view text) = 0;
};

// Hands `text` to `clipboard` when `use_clipboard` is on; with it off the
// clipboard is not touched at all. `clipboard` may be null (no clipboard).
inline void copyToClipboard(Clipboard* clipboard, bool use_clipboard,
                            std::string_view text) {
  if (!use_clipboard || clipboard == nullptr) return;
  clipboard->setText(text);
}

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_CLIPBOARD_H_
