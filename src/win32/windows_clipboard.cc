/*
 * Each copy replaces whatever the clipboard held, and the memory block changes owner only when the
 * clipboard accepts it.
 */
#include "win32/windows_clipboard.h"

#include <windows.h>

#include <cstring>

namespace didedudu {

void WindowsClipboard::setText(std::string_view text) {
  HWND owner = FindWindowExA(nullptr, nullptr, window_class_.c_str(), nullptr);
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block != nullptr) {
    if (char* bytes = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(bytes, text.data(), text.size());
      bytes[text.size()] = '\0';
      GlobalUnlock(block);
      // The clipboard owns the block once it has taken it.
      if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
    } else {
      // The block could not be locked and was never handed over, so it is still ours to free.
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

}  // namespace didedudu
