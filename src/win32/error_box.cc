/*
 * Shows a message box either on the calling thread or on a new one that owns its copy of the text.
 */
#include "win32/error_box.h"

#include <windows.h>

#include <memory>
#include <string>

namespace didedudu {

void showErrorBox(std::string_view message) {
  // A string_view need not end in a zero byte, and MessageBoxA needs one.
  const std::string text(message);
  MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_ICONERROR);
}

namespace {

DWORD WINAPI errorBoxThread(LPVOID parameter) {
  const std::unique_ptr<std::string> text(static_cast<std::string*>(parameter));
  MessageBoxA(nullptr, text->c_str(), kErrorCaption, MB_ICONERROR);
  return 0;
}

}  // namespace

void showErrorBoxAside(std::string_view message) {
  auto text = std::make_unique<std::string>(message);
  HANDLE thread =
      CreateThread(nullptr, 0, &errorBoxThread, text.get(), 0, nullptr);
  if (thread == nullptr) return;  // no box rather than a stopped loop
  // Released after CreateThread has succeeded; on failure the unique_ptr still frees the text.
  text.release();                 // the thread's now
  CloseHandle(thread);
}

}  // namespace didedudu
