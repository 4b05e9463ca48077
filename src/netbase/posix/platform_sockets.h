// The system headers and calls that the shared socket code (src/netbase)
// needs, as POSIX gives them. The build puts this folder on netbase's
// include path on every system but Windows.
#ifndef DIDEDUDU_NETBASE_POSIX_PLATFORM_SOCKETS_H_
#define DIDEDUDU_NETBASE_POSIX_PLATFORM_SOCKETS_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "netbase/system_error_text.h"

namespace didedudu {

// The resolver's text for a getaddrinfo status.
inline std::string lookupErrorText(int status) {
  return status == EAI_SYSTEM ? systemErrorText(errno) : ::gai_strerror(status);
}

using SocketHandle = int;
inline constexpr SocketHandle kNoSocketHandle = -1;
inline constexpr int kAddressInUse = EADDRINUSE;
inline constexpr int kAddressNotLocal = EADDRNOTAVAIL;
// What a non-blocking connect under way fails with; what an address of no
// family's size gets.
inline constexpr int kConnectInProgress = EINPROGRESS;
inline constexpr int kBadAddressError = EINVAL;

inline int lastSocketError() { return errno; }
inline void closeSocketHandle(SocketHandle s) { ::close(s); }
// Lets a listener bind its port again at once while connections of the
// one before it wind down.
inline void allowQuickRebind(SocketHandle s) {
  int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
inline bool setBlocking(SocketHandle s, bool blocking) {
  const int flags = ::fcntl(s, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(s, F_SETFL,
                 blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}
// A new TCP socket of `family`, not inherited by child processes.
inline SocketHandle newStreamSocket(int family) {
  return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_POSIX_PLATFORM_SOCKETS_H_
