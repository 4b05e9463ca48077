/*
 * Formats socket addresses as text and resolves host names into lists of addresses. The look-up
 * passes each address it keeps through the formatter, so a peer's name and raw bytes come from the
 * same resolver entry. Both handle IPv4 and IPv6 alone.
 */
#include "netbase/socket_addresses.h"

#include <cstring>

namespace didedudu {

std::string socketAddressText(const sockaddr* address, std::size_t length) {
  char host[INET6_ADDRSTRLEN] = "";
  // The length is tested before the cast, so a truncated address gives "?" instead of a read past
  // its end.
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &in->sin_addr, host, sizeof host) == nullptr)
      return "?";
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host) == nullptr)
      return "?";
    // Brackets keep the port's colon apart from the address's own.
    return "[" + std::string(host) +
           "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return "?";
}

Expected<PeerAddresses> lookUpStreamAddresses(const std::string& host,
                                              const std::string& service) {
  PeerAddresses addresses;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) return Status(Status::Code::kNotFound, lookupErrorText(status));
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    PeerAddress peer;
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    // Copied because freeaddrinfo below releases the resolver's list, while the result outlives
    // it.
    peer.sockaddr.assign(bytes, bytes + a->ai_addrlen);
    peer.name = socketAddressText(a->ai_addr, a->ai_addrlen);
    addresses.push_back(std::move(peer));
  }
  freeaddrinfo(found);
  if (addresses.empty())
    return Status(Status::Code::kNotFound, "no IPv4 or IPv6 address");
  return addresses;
}

}  // namespace didedudu
