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

std::string unreachableLine(const std::string& host, std::int32_t port,
                            const std::string& cause) {
  std::string why = cause.empty() ? "no answer" : cause;
  // The system's texts begin with a capital; mid-line they should not.
  if (why[0] >= 'A' && why[0] <= 'Z' &&
      (why.size() < 2 || !(why[1] >= 'A' && why[1] <= 'Z')))
    why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return "DideduDU: cannot reach " + host + ":" + std::to_string(port) + ": " +
         why;
}

bool ConnectionJobBase::cancelled() const {
  return shared->shutting_down.load() ||
         shared->generation.load() != generation;
}

void AcceptJob::run() {
  for (;;) {
    AcceptResult accepted = listener->accept();
    // A closed listener is how a restart or shutdown wakes us: no message.
    if (cancelled()) return;
    if (!accepted.socket) {
      ui->reportError(kNegotiateClientFailed, accepted.cause);
      continue;
    }
    // std::function wants a copyable task, so the socket travels in a
    // shared holder; an unrun task closes it when it is destroyed.
    auto pending = std::make_shared<PendingLink>();
    pending->generation = generation;
    pending->client = std::move(accepted.socket);
    ConnectionRelay* target = relay;
    threads->postToUiThread(
        [target, pending] { target->onClientAccepted(pending); });
  }
}

void GameConnectJob::run() {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  LookupResult found = network->lookUp(host, std::to_string(port));
  if (cancelled()) return;
  if (found.addresses.empty()) {
    fail(kResolveGameHostFailed, found.cause);
    return;
  }
  ConnectResult game;
  std::string game_name;
  for (const PeerAddress& address : found.addresses) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    game = network->connect(address, left);
    if (cancelled()) return;
    if (game.socket) {
      game_name = address.name;
      break;
    }
  }
  if (!game.socket) {
    if (game.error == 0 && game.cause.empty()) game.cause = "no answer in time";
    fail(connectGameFailedMessage(game.error), game.cause);
    return;
  }
  ui->note(RelayNote::kGameConnected, describeGame(host, game_name));
  pending->server = std::move(game.socket);
  ConnectionRelay* target = relay;
  auto link = pending;
  threads->postToUiThread([target, link] { target->onGameConnected(link); });
}

void GameConnectJob::fail(const std::string& box_message,
                          const std::string& cause) {
  // The client hears why before it is let go.
  const std::string line = unreachableLine(host, port, cause);
  const std::string text = line + "\r\n";
  pending->client->send(text.data(), text.size());
  ui->reportGameUnreachable(box_message, line);
  ConnectionRelay* target = relay;
  auto link = pending;
  threads->postToUiThread([target, link] { target->onGameFailed(link); });
}

}  // namespace didedudu
