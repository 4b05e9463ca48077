/*
 * Turns Winsock error numbers and socket addresses into text for people to read; a failed look-up
 * still gives a string, not an error.
 */
#include "win32/winsock_text.h"

#include <ws2tcpip.h>

#include "netbase/socket_addresses.h"

namespace didedudu {

std::string socketErrorText(int error) {
  char buffer[256];
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, buffer, sizeof(buffer), nullptr);
  // System messages tend to end in a full stop and CR LF; "Refused.\r\n" becomes "Refused", so it
  // can stand inside a longer line.
  while (length > 0 &&
         (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
          buffer[length - 1] == ' ' || buffer[length - 1] == '.'))
    --length;
  // Covers both a number the system has no text for and a text the trimming used up.
  if (length == 0) return "error " + std::to_string(error);
  return std::string(buffer, length);
}

std::string localAddressText(SOCKET s) {
  sockaddr_storage address{};
  int length = sizeof(address);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return "";
  return socketAddressText(reinterpret_cast<sockaddr*>(&address),
                           static_cast<std::size_t>(length));
}

std::string peerAddressText(SOCKET s) {
  sockaddr_storage address{};
  int length = sizeof(address);
  if (getpeername(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return "";
  return socketAddressText(reinterpret_cast<sockaddr*>(&address),
                           static_cast<std::size_t>(length));
}

}  // namespace didedudu
