// The blocking steps of linking a client, each on a connection thread: the
// acceptor takes clients from the listener one after another, and a game
// connector looks up and connects the game server for one client. Results
// go to the UI thread as posted tasks.
#ifndef DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_
#define DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "relay/connection_relay.h"
#include "relay/listener.h"
#include "relay/network.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/stream_socket.h"

namespace didedudu {

// A client, and once connected its game, on its way between the threads.
struct PendingLink {
  std::uint64_t generation = 0;
  std::unique_ptr<StreamSocket> client;
  std::unique_ptr<StreamSocket> server;  // null until connected
};

// What every connection thread shares: it owns a share of the relay's
// flags and borrows the platform objects, which outlive it.
struct ConnectionJobBase {
  std::shared_ptr<ConnectionRelay::SharedState> shared;
  std::uint64_t generation = 0;
  Network* network = nullptr;
  RelayUi* ui = nullptr;
  RelayThreads* threads = nullptr;
  ConnectionRelay* relay = nullptr;  // touched only by posted tasks

  // True once the listener was replaced or the program shuts down.
  bool cancelled() const;
};

// Accepts clients on `listener` for as long as it stays open, posting each
// to ConnectionRelay::onClientAccepted. A failed accept is reported and the
// next one follows. Ends silently when the listener is closed.
struct AcceptJob : ConnectionJobBase {
  std::shared_ptr<Listener> listener;
  void run();
};

// Looks up `host` and connects to its addresses in order, all within
// `timeout`, then posts the client with its game to
// ConnectionRelay::onGameConnected. On failure the client is told why in
// one line, the failure is reported, and ConnectionRelay::onGameFailed
// follows. `host` and `port` are the settings at the start.
struct GameConnectJob : ConnectionJobBase {
  std::shared_ptr<PendingLink> pending;
  std::string host;
  std::int32_t port = 0;
  std::chrono::milliseconds timeout{10000};
  void run();

 private:
  void fail(const std::string& box_message, const std::string& cause);
};

// "DideduDU: cannot reach HOST:PORT: CAUSE", the line a client gets when
// the game cannot be reached, without its line end.
std::string unreachableLine(const std::string& host, std::int32_t port,
                            const std::string& cause);

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_
