#include "relay/connection_procedure.h"

#include <utility>

#include "relay/relay_messages.h"

namespace didedudu {
namespace {

// "127.0.0.1:4000" when the host name is the address, else
// "game.example.org (192.0.2.7:4000)".
std::string describeGame(const std::string& host, const std::string& address) {
  if (address.rfind(host + ":", 0) == 0 ||
      address.rfind("[" + host + "]:", 0) == 0)
    return address;
  return host + " (" + address + ")";
}

}  // namespace

bool ConnectionJob::cancelled() const {
  return shared->shutting_down.load() ||
         shared->generation.load() != generation;
}

void ConnectionJob::run() {
  for (;;) {
    ui->note(RelayNote::kWaitingForClient, "");
    AcceptResult accepted = listener->accept();
    // A closed listener is how a restart or shutdown wakes us: no message.
    if (cancelled()) return;
    if (!accepted.socket) {
      ui->reportError(kNegotiateClientFailed, accepted.cause);
      continue;
    }
    ui->note(RelayNote::kClientConnected, accepted.socket->peerName());

    LookupResult found = network->lookUp(host, std::to_string(port));
    if (cancelled()) return;
    if (found.addresses.empty()) {
      // The client stays connected, idle, until the report is done with.
      ui->reportError(kResolveGameHostFailed, found.cause);
      continue;
    }

    ConnectResult game;
    std::string game_name;
    for (const PeerAddress& address : found.addresses) {
      game = network->connect(address);
      if (cancelled()) return;
      if (game.socket) {
        game_name = address.name;
        break;
      }
    }
    if (!game.socket) {
      ui->reportError(connectGameFailedMessage(game.error), game.cause);
      continue;
    }
    ui->note(RelayNote::kGameConnected, describeGame(host, game_name));

    // std::function wants a copyable task, so the sockets travel in a
    // shared holder; an unrun task closes them when it is destroyed.
    auto pending = std::make_shared<PendingLink>();
    pending->generation = generation;
    pending->client = std::move(accepted.socket);
    pending->server = std::move(game.socket);
    ConnectionRelay* target = relay;
    threads->postToUiThread(
        [target, pending] { target->onLinkReady(pending); });
    return;
  }
}

}  // namespace didedudu
