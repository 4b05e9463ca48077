// The system headers and calls that the shared socket code (src/netbase)
// needs, as Winsock gives them. The build puts this folder on netbase's
// include path on Windows.
#ifndef DIDEDUDU_NETBASE_WIN32_PLATFORM_SOCKETS_H_
#define DIDEDUDU_NETBASE_WIN32_PLATFORM_SOCKETS_H_

#include <winsock2.h>
// winsock2.h first, as Winsock wants.
#include <ws2tcpip.h>

#include <string>

#include "netbase/system_error_text.h"

namespace didedudu {

// getaddrinfo returns a socket error number on Windows.
inline std::string lookupErrorText(int status) {
  return systemErrorText(status);
}

using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocketHandle = INVALID_SOCKET;
inline constexpr int kAddressInUse = WSAEADDRINUSE;
inline constexpr int kAddressNotLocal = WSAEADDRNOTAVAIL;
// What a non-blocking connect under way fails with; what an address of no
// family's size gets.
inline constexpr int kConnectInProgress = WSAEWOULDBLOCK;
inline constexpr int kBadAddressError = WSAEFAULT;

inline int lastSocketError() { return WSAGetLastError(); }
inline void closeSocketHandle(SocketHandle s) { closesocket(s); }
// Winsock rebinds at once anyway; SO_REUSEADDR there would let another
// program take the port over.
inline void allowQuickRebind(SocketHandle) {}
// A socket under WSAAsyncSelect must be freed of it (WSAAsyncSelect with
// no events) before it can block.
inline bool setBlocking(SocketHandle s, bool blocking) {
  u_long non_blocking = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}
inline SocketHandle newStreamSocket(int family) {
  return socket(family, SOCK_STREAM, IPPROTO_TCP);
}

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_WIN32_PLATFORM_SOCKETS_H_
