#include "posix/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace didedudu {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// An address as the kernel writes it in /proc/net/tcp(6): each 32-bit word
// of the address as a host-order number in hex, a colon, the port in hex.
std::string tableAddress(const sockaddr_storage& address) {
  char text[64];
  std::string out;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    std::uint32_t word;
    std::memcpy(&word, &in->sin_addr, 4);
    std::snprintf(text, sizeof text, "%08X:%04X", word, ntohs(in->sin_port));
    return text;
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word;
    std::memcpy(&word, in6->sin6_addr.s6_addr + 4 * i, 4);
    std::snprintf(text, sizeof text, "%08X", word);
    out += text;
  }
  std::snprintf(text, sizeof text, ":%04X", ntohs(in6->sin6_port));
  return out + text;
}

}  // namespace

std::optional<unsigned long> findSocketOwner(std::string_view table,
                                             std::string_view peer,
                                             std::string_view local) {
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string field;
    while (f.size() < 8 && fields >> field) f.push_back(field);
    if (f.size() < 8 || !sameText(f[1], peer) || !sameText(f[2], local))
      continue;
    try {
      return std::stoul(f[7]);
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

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
  const char* path =
      local.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
  std::ifstream file(path);
  std::stringstream table;
  table << file.rdbuf();
  if (std::optional<unsigned long> uid =
          findSocketOwner(table.str(), tableAddress(peer), tableAddress(local)))
    return std::to_string(*uid);
  return std::nullopt;
}

}  // namespace didedudu
