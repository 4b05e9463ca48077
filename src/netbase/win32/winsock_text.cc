/*
 * Reads the address at either end of a socket from Winsock and has socketAddressText format it.
 */
#include "netbase/win32/winsock_text.h"

#include <ws2tcpip.h>

#include "netbase/socket_addresses.h"

namespace didedudu {

std::string localAddressText(SOCKET s) {
  sockaddr_storage address{};
  // Goes in as the room available and comes back as the size of the address written, which differs
  // between IPv4 and IPv6.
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
