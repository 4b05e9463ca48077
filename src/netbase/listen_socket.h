// Opening the service port's listening socket, the same for both front
// ends; each wraps the socket in its own Listener.
#ifndef DIDEDUDU_NETBASE_LISTEN_SOCKET_H_
#define DIDEDUDU_NETBASE_LISTEN_SOCKET_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform_sockets.h"
#include "relay/network.h"

namespace didedudu {

struct ListenSocket {
  SocketHandle socket = kNoSocketHandle;  // bound and listening; owned by
                                          // the caller
  // On failure (socket is kNoSocketHandle): what failed and why, as
  // ListenResult has them.
  std::optional<ListenStep> failed_step;
  std::string cause;
  bool port_in_use = false;
};

// Looks up `address` (a numeric IPv4 or IPv6 address, with or without
// brackets, or a name such as "localhost") and binds the first of its
// addresses that this machine has to `port`, then listens with a backlog
// of 2. A name that does not resolve, or whose addresses are none of this
// machine's, fails at kAddress with a cause that says so ("192.0.2.1 is
// not an address of this machine"); only a port already taken sets
// `port_in_use`. On failure nothing stays open. Blocks for the look-up of
// a name.
ListenSocket openListenSocket(const std::string& address, std::uint16_t port);

// The ListenResult of a failed opening.
inline ListenResult listenFailure(const ListenSocket& opened) {
  ListenResult result = ListenResult::failed(*opened.failed_step, opened.cause);
  result.port_in_use = opened.port_in_use;
  return result;
}

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_LISTEN_SOCKET_H_
