// The socket code that both front ends share: the Berkeley socket calls
// that POSIX and Winsock have in common. Each front end supplies
// "platform_sockets.h" (its system headers and lookupErrorText) on its own
// include path, and compiles these sources into its library; nothing here
// is part of the portable core.
#ifndef DIDEDUDU_NETBASE_SOCKET_ADDRESSES_H_
#define DIDEDUDU_NETBASE_SOCKET_ADDRESSES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform_sockets.h"
#include "relay/network.h"

namespace didedudu {

// "127.0.0.1:4000" or "[::1]:4000"; "?" for another family or a short
// address.
std::string socketAddressText(const sockaddr* address, std::size_t length);

// Blocking look-up of `host` and `service` (a port in decimal): every TCP
// stream address, IPv4 and IPv6, in the resolver's order. On failure the
// addresses are empty and `cause` says why.
LookupResult lookUpStreamAddresses(const std::string& host,
                                   const std::string& service);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_SOCKET_ADDRESSES_H_
