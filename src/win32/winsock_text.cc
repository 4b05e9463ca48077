#include "win32/winsock_text.h"

#include <ws2tcpip.h>

namespace didedudu {

std::string socketErrorText(int error) {
  char buffer[256];
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, buffer, sizeof(buffer), nullptr);
  while (length > 0 &&
         (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
          buffer[length - 1] == ' ' || buffer[length - 1] == '.'))
    --length;
  if (length == 0) return "error " + std::to_string(error);
  return std::string(buffer, length);
}

std::string addressText(const sockaddr* address, int length) {
  char host[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET &&
      length >= static_cast<int>(sizeof(sockaddr_in))) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &in->sin_addr, host, sizeof(host)) == nullptr)
      return "";
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (address->sa_family == AF_INET6 &&
      length >= static_cast<int>(sizeof(sockaddr_in6))) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof(host)) == nullptr)
      return "";
    return "[" + std::string(host) +
           "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return "";
}

std::string localAddressText(SOCKET s) {
  sockaddr_storage address{};
  int length = sizeof(address);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return "";
  return addressText(reinterpret_cast<sockaddr*>(&address), length);
}

std::string peerAddressText(SOCKET s) {
  sockaddr_storage address{};
  int length = sizeof(address);
  if (getpeername(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return "";
  return addressText(reinterpret_cast<sockaddr*>(&address), length);
}

}  // namespace didedudu
