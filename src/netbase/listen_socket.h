// Opening the service port's listening socket, the same for both front
// ends; each wraps the socket in its own Listener.
#ifndef DIDEDUDU_NETBASE_LISTEN_SOCKET_H_
#define DIDEDUDU_NETBASE_LISTEN_SOCKET_H_

#include <cstdint>
#include <string>

#include "platform_sockets.h"
#include "util/status.h"

namespace didedudu {

// Looks up `address` (a numeric IPv4 or IPv6 address, with or without
// brackets, or a name such as "localhost") and binds the first of its
// addresses that this machine has to `port`, then listens with a backlog
// of 2. Returns the socket, bound and listening, which the caller owns.
// Fails with the codes of Network::openListener: a name that does not
// resolve, or whose addresses are none of this machine's, with
// kInvalidArgument and a message that says so ("192.0.2.1 is not an
// address of this machine"); a port already taken with kInUse; a bind
// failure names the address bound ("127.0.0.1:4000: Permission denied").
// On failure nothing stays open. Blocks for the look-up of a name; any
// thread.
Expected<SocketHandle> openListenSocket(const std::string& address,
                                        std::uint16_t port);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_LISTEN_SOCKET_H_
