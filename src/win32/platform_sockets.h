// The system headers and error texts that the shared socket code
// (src/netbase) needs, as Winsock gives them.
#ifndef DIDEDUDU_WIN32_PLATFORM_SOCKETS_H_
#define DIDEDUDU_WIN32_PLATFORM_SOCKETS_H_

#include <winsock2.h>
// winsock2.h first, as Winsock wants.
#include <ws2tcpip.h>

#include <string>

#include "win32/winsock_text.h"

namespace didedudu {

// getaddrinfo returns a socket error number on Windows.
inline std::string lookupErrorText(int status) {
  return socketErrorText(status);
}

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_PLATFORM_SOCKETS_H_
