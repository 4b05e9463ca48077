/*
 * Wires a ConnectionRelay to fake platform objects and plays both ends of its links from the
 * test's own thread. Each step copies the test's current settings into the relay, queues traffic
 * or an event on a fake socket, then pumps the loop so that the relay has reacted before the step
 * returns. The relay's queries come back to the harness itself, which records them and answers at
 * once or holds them for a later release.
 */
#include "relay_test_harness.h"

namespace didedudu::testing {

RelayHarness::RelayHarness() {
  settings.host_name = "game.example";
  // The fake game answers at 127.0.0.1:4000: the service port is another.
  settings.service_port = 4100;
  network.setLoop(&threads);
  relay =
      std::make_unique<ConnectionRelay>(settings, network, threads, ui, log);
  relay->setQueryRunner(this, &clipboard);
}

namespace {

// The line as it would be typed with the default command words.
std::string lineOf(const QueryRequest& request) {
  // Indexed by the command's numeric value, so the words must keep the enumerators' order.
  static constexpr const char* kWords[] = {"qeq", "item", "details", "pops",
                                           "loads"};
  return std::string(kWords[static_cast<int>(request.command)]) + " " +
         request.argument;
}

QueryAnswer fakeAnswer(const QueryRequest& request) {
  QueryAnswer answer;
  std::string arg;
  for (char c : request.argument)
    if (c != '\r' && c != '\n' && c != '\0') arg += c;
  const std::string line = lineOf(request);
  // An item query for "sword" gives "answer(sword)\n"; for "qeq" with "5" the line is cut at its
  // first space, giving "answer(qeq 5)\n".
  answer.reply =
      request.command == Command::kItem
          ? "answer(" + arg + ")\n"
          : "answer(" + line.substr(0, line.find(' ')) + " " + arg + ")\n";
  if (request.copy) {
    answer.copy = true;
    answer.clip = answer.reply;
  }
  return answer;
}

}  // namespace

void RelayHarness::submit(std::uint64_t owner, QueryRequest request,
                          std::function<void(QueryAnswer)> done) {
  processed.push_back(lineOf(request));
  reply_forms.push_back(request.mxp);
  if (hold_answers) {
    held_.emplace_back(std::move(request), std::move(done));
    return;
  }
  done(fakeAnswer(request));
}

void RelayHarness::cancel(std::uint64_t owner) {
  cancelled.push_back(owner);
  // Drops every held query, whoever its owner; their `done` is not called.
  held_.clear();
}

void RelayHarness::releaseAnswers() {
  // Emptied before answering, so a query submitted from inside `done` cannot disturb the loop; if
  // still held, it waits for the next release.
  auto held = std::move(held_);
  held_.clear();
  for (auto& [request, done] : held) done(fakeAnswer(request));
  threads.runPosted();
}

RelayHarness::~RelayHarness() {
  // The relay goes first, while the fakes and the query runner it was given still exist.
  relay.reset();
  network.holdLookups(false);  // a look-up left waiting ends on its own
}

bool RelayHarness::start() {
  relay->applySettings(settings);
  return relay->restartListener();
}

RelayHarness::Link RelayHarness::connect(const std::string& peer) {
  Link link;
  std::shared_ptr<FakeListener> listener = network.lastListener();
  if (!listener) return link;
  // Counted beforehand to recognise this link's game: with 2 before and 3 after, it is game(2).
  const std::size_t games = network.gameCount();
  auto client = makeFakeConnection(peer);
  relay->applySettings(settings);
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
  relay->applySettings(settings);
  if (link.client->socket != nullptr) link.client->socket->deliver(event);
  // Runs even when the socket is gone and the event was dropped.
  threads.runRoundEnd();
  threads.runPosted();
}

void RelayHarness::endLink(const Link& link) {
  // Needs both ends non-null; the relay handles the client's leaving before the game's end
  // arrives.
  link.client->end_of_stream = true;
  clientEvent(link, SocketEvent::kReadable);
  link.game->end_of_stream = true;
  gameEvent(link, SocketEvent::kReadable);
}

void RelayHarness::gameEvent(const Link& link, SocketEvent event) {
  relay->applySettings(settings);
  if (link.game->socket != nullptr) link.game->socket->deliver(event);
  threads.runRoundEnd();
  threads.runPosted();
}

}  // namespace didedudu::testing
