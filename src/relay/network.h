// What the relay needs of the platform's sockets to open the service
// listener and reach the game server.
#ifndef DIDEDUDU_RELAY_NETWORK_H_
#define DIDEDUDU_RELAY_NETWORK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "relay/byte_stream.h"
#include "relay/listener.h"
#include "util/status.h"

namespace didedudu {

// One address of the game server as the look-up returned it. `sockaddr`
// holds the platform's address structure (sockaddr_in or sockaddr_in6,
// exactly ai_addrlen bytes), which only the driver reads; `name` is the
// address as text ("127.0.0.1:4000", "[::1]:4000") for status lines.
struct PeerAddress {
  std::vector<unsigned char> sockaddr;
  std::string name;
};

using PeerAddresses = std::vector<PeerAddress>;

// A connect under way (Network::startConnect). Destroying it abandons the
// connect: its socket closes and its callback never runs.
class PendingConnect {
 public:
  virtual ~PendingConnect() = default;
};

// Blocking look-up of `host` with `service` (the port in decimal): every
// TCP stream address, IPv4 and IPv6, in the order the resolver gives. Runs
// on the look-up worker, which shutdown does not wait for, so it holds
// nothing of the Network that made it and may run after that is gone.
// Fails with kNotFound and the resolver's reason, also when the name has
// no IPv4 or IPv6 address.
using Resolver = std::function<Expected<PeerAddresses>(
    const std::string& host, const std::string& service)>;

// Lives as long as the ConnectionRelay. Every call is made on the UI
// thread.
class Network {
 public:
  virtual ~Network() = default;

  // Creates a TCP socket for `address` (a numeric IPv4 or IPv6 address,
  // "127.0.0.1" by default, or a name of this machine such as "localhost",
  // which is looked up), binds it to `port` (0: a port of the system's
  // choice) and listens with a backlog of 2. On failure nothing stays open
  // and the code says which step failed, each told in its own words:
  //  kInvalidArgument  the address is no name or address of this machine,
  //                    so no other port would help;
  //  kUnavailable      no socket could be made;
  //  kInUse            the port is taken (by another program, or another
  //                    listener of ours): the one failure that choosing
  //                    another port mends;
  //  kRefused          the bind failed otherwise;
  //  kIoError          listen() failed.
  // The message is the system's reason.
  virtual Expected<std::shared_ptr<Listener>> openListener(
      const std::string& address, std::uint16_t port) = 0;

  // The look-up of game servers; see Resolver.
  virtual Resolver resolver() = 0;

  // Starts a non-blocking connect to one address. Fails when it failed at
  // once; otherwise `done` runs once, on the UI thread from its loop (never
  // inside this call), with the socket (connected, blocking, TCP_NODELAY
  // set) or the failure, whose systemError() is the socket error number.
  // `done` may destroy the PendingConnect that calls it.
  virtual Expected<std::unique_ptr<PendingConnect>> startConnect(
      const PeerAddress& address,
      std::function<void(Expected<std::unique_ptr<ByteStream>>)> done) = 0;

  // What a connect given up for time reports: kTimedOut with ETIMEDOUT or
  // WSAETIMEDOUT and its text.
  virtual Status timedOut() const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_NETWORK_H_
