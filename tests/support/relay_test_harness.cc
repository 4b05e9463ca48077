#include "relay_test_harness.h"

namespace didedudu::testing {

RelayHarness::RelayHarness() {
  settings.host_name = "game.example";
  relay =
      std::make_unique<ConnectionRelay>(settings, network, threads, ui, log);
  relay->setLineProcessor(
      [this](std::string_view text, bool mxp) -> std::string {
        processed.emplace_back(text);
        reply_forms.push_back(mxp);
        if (text.substr(0, 5) != "item ") return std::string(text);
        std::string arg;
        for (char c : text.substr(5))
          if (c != '\r' && c != '\n' && c != '\0') arg += c;
        relay->sendToClient("answer(" + arg + ")\n");
        return "";
      });
}

RelayHarness::~RelayHarness() {
  relay.reset();  // closes the listener, so waiting procedures end
  threads.joinAll();
}

bool RelayHarness::start() { return relay->restartListener(); }

RelayHarness::Link RelayHarness::connect(const std::string& peer) {
  Link link;
  std::shared_ptr<FakeListener> listener = network.lastListener();
  if (!listener) return link;
  const std::size_t games = network.gameCount();
  auto client = makeFakeConnection(peer);
  listener->offerClient(client);
  if (!threads.pumpUntil([&] { return relay->clientSocketId() == client->id; }))
    return link;
  link.client = client;
  if (network.gameCount() > games) link.game = network.game(games);
  return link;
}

void RelayHarness::clientSends(const Link& link, std::string chunk) {
  link.client->incoming.push_back(std::move(chunk));
  clientEvent(link, SocketEvent::kReadable);
}

void RelayHarness::gameSends(const Link& link, std::string chunk) {
  link.game->incoming.push_back(std::move(chunk));
  gameEvent(link, SocketEvent::kReadable);
}

void RelayHarness::clientEvent(const Link& link, SocketEvent event) {
  relay->onClientSocketEvent(link.client->id, event);
}

void RelayHarness::endLink(const Link& link) {
  link.client->end_of_stream = true;
  clientEvent(link, SocketEvent::kReadable);
  link.game->end_of_stream = true;
  gameEvent(link, SocketEvent::kReadable);
}

void RelayHarness::gameEvent(const Link& link, SocketEvent event) {
  relay->onServerSocketEvent(link.game->id, event);
}

}  // namespace didedudu::testing
