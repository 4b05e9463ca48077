/*
 * Turns a Windows error number into text fit for the middle of a longer message, or into the bare
 * number when the system has no text for it.
 */
#include "netbase/system_error_text.h"

#include <windows.h>

namespace didedudu {

std::string systemErrorText(int error) {
  char buffer[256];
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, buffer, sizeof(buffer), nullptr);
  // System messages usually end in a full stop and CR LF, which would break the caller's line.
  while (length > 0 &&
         (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
          buffer[length - 1] == ' ' || buffer[length - 1] == '.'))
    --length;
  if (length == 0) return "error " + std::to_string(error);
  return std::string(buffer, length);
}

}  // namespace didedudu
