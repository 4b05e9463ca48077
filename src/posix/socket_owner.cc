/*
 * Finds the user behind a TCP peer on this machine by reading both addresses of the connection and
 * searching the kernel's socket table for the peer's own row.
 */
#include "posix/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>

namespace didedudu {

std::optional<std::string> peerSocketOwner(int fd) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_length = sizeof local;
  socklen_t peer_length = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) !=
          0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0)
    return std::nullopt;
  if (local.ss_family != AF_INET && local.ss_family != AF_INET6)
    return std::nullopt;
  // The socket's family decides, not the look of the address: an IPv6 socket carrying IPv4 traffic
  // is listed in tcp6.
  const char* path =
      local.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
  std::ifstream file(path);
  std::stringstream table;
  table << file.rdbuf();
  // Peer first, because in the wanted row our peer is the local address.
  if (std::optional<unsigned long> uid = findSocketOwner(
          table.str(), socketTableAddress(peer), socketTableAddress(local)))
    return std::to_string(*uid);
  return std::nullopt;
}

}  // namespace didedudu
