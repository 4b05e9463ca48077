// The socket code that both front ends share: the Berkeley socket calls
// that POSIX and Winsock have in common. The build picks the
// "platform_sockets.h" of the platform it builds for (netbase/posix or
// netbase/win32: its system headers and error texts); nothing here is part
// of the portable core. Pure functions: any thread.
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
// stream address, IPv4 and IPv6, in the resolver's order. Fails with
// kNotFound and the resolver's reason, also when there is no IPv4 or IPv6
// address. The Resolver of both drivers.
Expected<PeerAddresses> lookUpStreamAddresses(const std::string& host,
                                              const std::string& service);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_SOCKET_ADDRESSES_H_
