// The system headers and error texts that the shared socket code
// (src/netbase) needs, as POSIX gives them.
#ifndef DIDEDUDU_POSIX_PLATFORM_SOCKETS_H_
#define DIDEDUDU_POSIX_PLATFORM_SOCKETS_H_

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace didedudu {

// The resolver's text for a getaddrinfo status.
inline std::string lookupErrorText(int status) {
  return status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status);
}

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_PLATFORM_SOCKETS_H_
