// The connection procedure: accepts one MUD client, looks up and connects
// the game server, and hands the pair to the UI thread.
#ifndef DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_
#define DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_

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

// A connected pair on its way from the connection thread to the UI thread.
struct PendingLink {
  std::uint64_t generation = 0;
  std::unique_ptr<StreamSocket> client;
  std::unique_ptr<StreamSocket> server;
};

// Everything one connection thread needs, copied when it starts: it owns
// a share of the listener and of the relay's flags, and borrows the
// platform objects, which outlive it. `host` and `port` are the settings
// at the start; they never change while the program runs.
struct ConnectionJob {
  std::shared_ptr<ConnectionRelay::SharedState> shared;
  std::uint64_t generation = 0;
  std::shared_ptr<Listener> listener;
  std::string host;
  std::int32_t port = 0;
  Network* network = nullptr;
  RelayUi* ui = nullptr;
  RelayThreads* threads = nullptr;
  ConnectionRelay* relay = nullptr;  // touched only by the posted task

  // The procedure; runs on the connection thread. After a failure it
  // reports the error, drops the client and accepts again on the same
  // listener (the successor). It ends when it has posted a link, or
  // silently when its listener was replaced or the program shuts down.
  void run();

 private:
  bool cancelled() const;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CONNECTION_PROCEDURE_H_
