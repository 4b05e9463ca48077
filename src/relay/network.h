// What the relay needs of the platform's sockets to open the service
// listener and reach the game server.
#ifndef DIDEDUDU_RELAY_NETWORK_H_
#define DIDEDUDU_RELAY_NETWORK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relay/listener.h"
#include "relay/stream_socket.h"

namespace didedudu {

// The step of opening a listener that failed; each has its own message.
// kAddress: the listen address is no name or address of this machine, so
// no other port would help.
enum class ListenStep { kAddress, kCreate, kBind, kListen };

// Either a listener, or the step that failed and the system's reason.
struct ListenResult {
  std::shared_ptr<Listener> listener;     // null on failure
  std::optional<ListenStep> failed_step;  // set exactly on failure
  std::string cause;
  // The port is taken (by another program, or another listener of ours):
  // the one failure that choosing another port mends.
  bool port_in_use = false;

  static ListenResult opened(std::shared_ptr<Listener> listener) {
    return {std::move(listener), std::nullopt, "", false};
  }
  static ListenResult failed(ListenStep step, std::string cause) {
    return {nullptr, step, std::move(cause), false};
  }
};

// One address of the game server as the look-up returned it. `sockaddr`
// holds the platform's address structure (sockaddr_in or sockaddr_in6,
// exactly ai_addrlen bytes), which only the driver reads; `name` is the
// address as text ("127.0.0.1:4000", "[::1]:4000") for status lines.
struct PeerAddress {
  std::vector<unsigned char> sockaddr;
  std::string name;
};

struct LookupResult {
  std::vector<PeerAddress> addresses;  // empty when the look-up failed
  std::string cause;                   // the resolver's reason on failure
};

struct ConnectResult {
  std::unique_ptr<StreamSocket> socket;  // null on failure
  int error = 0;                         // the socket error number
  std::string cause;                     // its text
};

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
using Resolver = std::function<LookupResult(const std::string& host,
                                            const std::string& service)>;

// Lives as long as the ConnectionRelay. Every call is made on the UI
// thread.
class Network {
 public:
  virtual ~Network() = default;

  // Creates a TCP socket for `address` (a numeric IPv4 or IPv6 address,
  // "127.0.0.1" by default, or a name of this machine such as "localhost",
  // which is looked up), binds it to `port` (0: a port of the system's
  // choice) and listens with a backlog of 2. On failure nothing stays open.
  virtual ListenResult openListener(const std::string& address,
                                    std::uint16_t port) = 0;

  // The look-up of game servers; see Resolver.
  virtual Resolver resolver() = 0;

  // Starts a non-blocking connect to one address. Returns null with
  // *failure set when it failed at once; otherwise `done` runs once, on the
  // UI thread from its loop (never inside this call), with the socket
  // (connected, blocking, TCP_NODELAY set) or the socket error. `done` may
  // destroy the PendingConnect that calls it.
  virtual std::unique_ptr<PendingConnect> startConnect(
      const PeerAddress& address, ConnectResult* failure,
      std::function<void(ConnectResult)> done) = 0;

  // What a connect given up for time reports: ETIMEDOUT or WSAETIMEDOUT,
  // with its text.
  virtual ConnectResult timedOut() const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_NETWORK_H_
