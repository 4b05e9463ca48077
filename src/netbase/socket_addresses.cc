#include "netbase/socket_addresses.h"

#include <cstring>

namespace didedudu {

std::string socketAddressText(const sockaddr* address, std::size_t length) {
  char host[INET6_ADDRSTRLEN] = "";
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
    return "[" + std::string(host) +
           "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  return "?";
}

LookupResult lookUpStreamAddresses(const std::string& host,
                                   const std::string& service) {
  LookupResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    result.cause = lookupErrorText(status);
    return result;
  }
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    PeerAddress peer;
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    peer.sockaddr.assign(bytes, bytes + a->ai_addrlen);
    peer.name = socketAddressText(a->ai_addr, a->ai_addrlen);
    result.addresses.push_back(std::move(peer));
  }
  freeaddrinfo(found);
  if (result.addresses.empty()) result.cause = "no IPv4 or IPv6 address";
  return result;
}

bool parseListenAddress(const std::string& text, std::uint16_t port,
                        sockaddr_storage* address, std::size_t* length) {
  std::string host = text;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (host.empty() ||
      getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
    return false;
  bool parsed = false;
  if (found != nullptr && found->ai_addrlen <= sizeof(sockaddr_storage) &&
      (found->ai_family == AF_INET || found->ai_family == AF_INET6)) {
    *address = {};
    std::memcpy(address, found->ai_addr, found->ai_addrlen);
    *length = found->ai_addrlen;
    parsed = true;
  }
  freeaddrinfo(found);
  return parsed;
}

}  // namespace didedudu
