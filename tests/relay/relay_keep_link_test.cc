// Keeping the game link through a client drop: the drop in its three
// forms, what the next client gets and passes on, the other user, the
// time-out and its restart, and the game closing meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/byte_text.h"
#include "support/deflate_text.h"
#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::bytes;
using testing::FakeConnection;
using testing::makeFakeConnection;
using testing::RelayHarness;
using testing::SocketEvent;

constexpr int kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
              kGa = 249;
std::string cmd(int verb, int option) { return bytes({kIac, verb, option}); }

const std::string kNop = bytes({255, 241});
const std::string kGameHello = cmd(kWill, 1) + cmd(kWill, 3) + cmd(kDo, 31) +
                               cmd(kWill, 70) + "Welcome\r\n";
const std::string kClientAnswers =
    cmd(kDo, 1) + cmd(kDo, 3) + cmd(kWill, 31) + cmd(kDont, 70);

enum class Drop { kClose, kReset, kSendFails };
struct DropCase {
  const char* name;
  Drop drop;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class KeepLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.settings.keep_link = 60;
    ASSERT_TRUE(h.start());
    link = h.connect();
    ASSERT_TRUE(link.client && link.game);
    h.gameSends(link, kGameHello);
    h.clientSends(link, kClientAnswers);
  }
  void drop(const RelayHarness::Link& l, Drop how) {
    switch (how) {
      case Drop::kClose:
        // Closed in order: its end is read, and the probe that follows
        // finds it gone.
        l.client->end_of_stream = true;
        l.client->send_error = 104;
        break;
      case Drop::kReset:
        l.client->receive_error = 104;
        break;
      case Drop::kSendFails:
        l.client->send_error = 32;
        h.gameSends(l, "a line for nobody\r\n");
        return;
    }
    h.clientEvent(l, SocketEvent::kReadable);
  }
  // A client of `user` connects to the kept link.
  RelayHarness::Link reconnect(
      std::optional<std::string> user = std::string("player")) {
    auto client = makeFakeConnection("127.0.0.1:50001");
    client->user = user;
    h.network.lastListener()->offerClient(client);
    h.threads.pumpUntil([&] {
      return client->closed || h.relay->clientSocketId() == client->id;
    });
    return RelayHarness::Link{client, link.game};
  }
  int kept() { return h.ui.count(RelayNote::kGameLinkKept); }
  // The detail of the last note of `kind`.
  std::string lastNote(RelayNote kind) {
    std::string detail = "(none)";
    for (const auto& [k, d] : h.ui.notes())
      if (k == kind) detail = d;
    return detail;
  }

  RelayHarness h;
  RelayHarness::Link link;
};

class KeepLinkDropTest : public KeepLinkTest,
                         public ::testing::WithParamInterface<DropCase> {};

// The player's client goes; the game hears nothing of it and its text
// waits; the next client gets the telnet state, the line on what came,
// that text, and then the live game; the game counts one connection.
TEST_P(KeepLinkDropTest, NextClientTakesOverTheSameGameConnection) {
  drop(link, GetParam().drop);
  ASSERT_EQ(kept(), 1);
  EXPECT_EQ(h.ui.notes().back(),
            std::make_pair(RelayNote::kGameLinkKept, std::string("60")));
  EXPECT_TRUE(link.client->closed);
  EXPECT_FALSE(link.game->closed);
  EXPECT_FALSE(link.game->send_shut);
  EXPECT_TRUE(link.game->keep_alive);
  const std::string game_saw = link.game->sent;

  h.gameSends(link, "A goblin arrives.\r\nHP 20> " + bytes({kIac, kGa}) +
                        cmd(kWill, 3) + cmd(kWill, 86));
  // A repeated offer gets silence, compression the proxy's own answer.
  EXPECT_EQ(link.game->sent, game_saw + cmd(kDo, 86));

  RelayHarness::Link next = reconnect();
  ASSERT_EQ(h.relay->clientSocketId(), next.client->id);
  EXPECT_EQ(next.client->sent,
            cmd(kWill, 1) + cmd(kWill, 3) + cmd(kDo, 31) +
                "DideduDU: 2 lines arrived while you were away (the first 0 "
                "s ago)\r\n"
                "A goblin arrives.\r\nHP 20> " +
                bytes({kIac, kGa}));
  EXPECT_EQ(h.network.gameCount(), 1u);

  // Its answers to the state are the proxy's; new text is the player's.
  h.clientSends(next, kClientAnswers.substr(0, 9) + "look\r\n");
  EXPECT_EQ(link.game->sent, game_saw + cmd(kDo, 86) + "look\r\n");
  h.gameSends(next, "You see a goblin.\r\n");
  EXPECT_EQ(next.client->sent.substr(next.client->sent.size() - 19),
            "You see a goblin.\r\n");
}

// The system lists a connection only while it is up: a client that
// resets before its game is connected is still known as the player's,
// since its user was read as it arrived.
TEST(KeepLinkArrivalTest, AClientThatResetsBeforeItsLinkIsKept) {
  RelayHarness h;
  h.settings.keep_link = 60;
  ASSERT_TRUE(h.start());
  h.network.holdLookups(true);
  RelayHarness::Link link{makeFakeConnection("127.0.0.1:50000"), nullptr};
  h.relay->applySettings(h.settings);
  h.network.lastListener()->offerClient(link.client);
  ASSERT_TRUE(
      h.threads.pumpUntil([&] { return h.network.lookups().size() == 1; }));
  link.client->receive_error = 104;
  h.network.holdLookups(false);
  // Linked, the reset read, and the link kept.
  ASSERT_TRUE(h.threads.pumpUntil(
      [&] { return h.ui.count(RelayNote::kGameLinkKept) == 1; }));
  link.game = h.network.game(0);
  ASSERT_TRUE(link.game);
  EXPECT_FALSE(link.game->closed);
}

INSTANTIATE_TEST_SUITE_P(Drops, KeepLinkDropTest,
                         ::testing::Values(DropCase{"close", Drop::kClose},
                                           DropCase{"reset", Drop::kReset},
                                           DropCase{"send_fails",
                                                    Drop::kSendFails}),
                         [](const auto& info) { return info.param.name; });

// A client that only ends its sending stays linked and keeps getting the
// game's text; the game is not told. It is dropped once it closes.
TEST_F(KeepLinkTest, EndOfInputOnlyStaysLinked) {
  h.clientSends(link, "say bye");  // unfinished, and no query
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  EXPECT_EQ(kept(), 0);
  EXPECT_FALSE(link.game->send_shut);
  h.gameSends(link, "still here\r\n");
  EXPECT_NE(link.client->sent.find("still here\r\n"), std::string::npos);
  EXPECT_NE(link.client->sent.find(kNop), std::string::npos);
  h.threads.advance(RelayLink::kClientProbePeriod);
  EXPECT_EQ(kept(), 0);

  link.client->send_error = 104;  // now it closes
  h.threads.advance(RelayLink::kClientProbePeriod);
  EXPECT_EQ(kept(), 1);
  EXPECT_FALSE(link.game->send_shut);
}

// What the client left unfinished and the proxy held goes nowhere, its
// query answers too, and its key strokes start afresh.
TEST_F(KeepLinkTest, UnfinishedTextAndQueriesAreDropped) {
  h.gameSends(link, cmd(kWont, 1));  // past the password
  h.clientSends(link, cmd(kDont, 1));
  h.hold_answers = true;
  h.clientSends(link, "item sword\r\n");
  h.clientSends(link, "item ax");  // a query still to be finished: held
  const std::string game_saw = link.game->sent;
  drop(link, Drop::kReset);
  ASSERT_EQ(kept(), 1);
  h.releaseAnswers();
  EXPECT_EQ(link.game->sent, game_saw);
  RelayHarness::Link next = reconnect();
  EXPECT_EQ(next.client->sent.find("answer("), std::string::npos);
  EXPECT_EQ(h.relay->collectedKeys(), "");
  h.hold_answers = false;
  h.clientSends(next, "item axe\r\n");
  EXPECT_NE(next.client->sent.find("answer(axe)\n"), std::string::npos);
  EXPECT_EQ(h.processed,
            (std::vector<std::string>{"item sword\r\n", "item axe\r\n"}));
}

TEST_F(KeepLinkTest, ClientOfAnotherUserIsLetGo) {
  drop(link, Drop::kReset);
  RelayHarness::Link other = reconnect("someone else");
  EXPECT_EQ(other.client->sent, ConnectionRelay::kNotOwnerLine);
  EXPECT_TRUE(other.client->closed);
  EXPECT_TRUE(h.relay->keepingLink());
  EXPECT_EQ(h.ui.count(RelayNote::kClientNotOwner), 1);
  RelayHarness::Link unknown = reconnect(std::nullopt);
  EXPECT_TRUE(unknown.client->closed);
  EXPECT_TRUE(h.relay->keepingLink());
  RelayHarness::Link mine = reconnect();
  EXPECT_EQ(h.relay->clientSocketId(), mine.client->id);
}

TEST_F(KeepLinkTest, TimesOutAndTheTimerRestartsAtEveryDrop) {
  drop(link, Drop::kReset);
  h.threads.advance(std::chrono::seconds(50));
  RelayHarness::Link next = reconnect();
  ASSERT_EQ(h.relay->clientSocketId(), next.client->id);
  h.threads.advance(std::chrono::seconds(50));  // linked: no time-out
  EXPECT_TRUE(h.relay->connected());
  drop(next, Drop::kReset);
  h.threads.advance(std::chrono::seconds(59));
  EXPECT_TRUE(h.relay->keepingLink());
  h.threads.advance(std::chrono::seconds(1));
  EXPECT_FALSE(h.relay->keepingLink());
  EXPECT_TRUE(link.game->closed);
  EXPECT_EQ(lastNote(RelayNote::kKeptLinkClosed), "no client for 60 s");
  // The next client gets a game connection of its own, and no old text.
  RelayHarness::Link fresh = h.connect();
  ASSERT_TRUE(fresh.game);
  EXPECT_EQ(fresh.client->sent, "");
}

TEST_F(KeepLinkTest, GameClosingMeanwhileLeavesItsLastLines) {
  drop(link, Drop::kReset);
  link.game->incoming.push_back("Server shutting down.\r\n");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);
  EXPECT_FALSE(h.relay->keepingLink());
  EXPECT_EQ(lastNote(RelayNote::kKeptLinkClosed),
            "the game closed while no client was linked");
  RelayHarness::Link fresh = h.connect();
  ASSERT_TRUE(fresh.game);
  EXPECT_EQ(h.network.gameCount(), 2u);
  h.gameSends(fresh, "Welcome back\r\n");
  EXPECT_EQ(fresh.client->sent,
            std::string(ConnectionRelay::kGameClosedLine) +
                "Server shutting down.\r\nWelcome back\r\n");
}

// Damaged compressed text ends a kept link as it would a linked one: the
// next client is told.
TEST_F(KeepLinkTest, DamagedCompressedTextEndsAKeptLink) {
  const std::string start = cmd(kWill, 86) + bytes({255, 250, 86, 255, 240});
  h.gameSends(link, start + testing::deflateText("Hello.\r\n"));
  drop(link, Drop::kReset);
  h.gameSends(link, testing::deflateText("lost") + "\x07");
  EXPECT_FALSE(h.relay->keepingLink());
  RelayHarness::Link fresh = h.connect();
  ASSERT_TRUE(fresh.game);
  EXPECT_EQ(fresh.client->sent.rfind(ConnectionRelay::kGameClosedLine, 0), 0u);
  EXPECT_NE(fresh.client->sent.find(RelayLink::kDamagedLine),
            std::string::npos);
}

// The closed game's last lines are the owner's: a client of another user
// in between is let go without a game connection and neither takes the
// lines nor restarts their time, so the owner gets them until 60 s after
// the game closed, and not after.
struct OwnerCase {
  const char* name;
  int owner_after_s;
  bool gets_lines;
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
class ClosedGameLinesTest : public KeepLinkTest,
                            public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ClosedGameLinesTest, WaitForTheirOwnerOnly) {
  drop(link, Drop::kReset);
  link.game->incoming.push_back("Server shutting down.\r\n");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);

  h.threads.advance(std::chrono::seconds(30));
  RelayHarness::Link other = reconnect("someone else");
  EXPECT_EQ(other.client->sent, ConnectionRelay::kNotOwnerLine);
  EXPECT_TRUE(other.client->closed);
  EXPECT_EQ(h.network.gameCount(), 1u);
  EXPECT_EQ(h.ui.count(RelayNote::kClientNotOwner), 1);

  h.threads.advance(std::chrono::seconds(GetParam().owner_after_s - 30));
  RelayHarness::Link mine = h.connect();
  ASSERT_TRUE(mine.game);
  const std::string lines = std::string(ConnectionRelay::kGameClosedLine) +
                            "Server shutting down.\r\n";
  EXPECT_EQ(mine.client->sent, GetParam().gets_lines ? lines : "");
}

INSTANTIATE_TEST_SUITE_P(Owner, ClosedGameLinesTest,
                         ::testing::Values(OwnerCase{"within_time", 59, true},
                                           OwnerCase{"after_time", 60, false}),
                         [](const auto& info) { return info.param.name; });

// A client already waiting when the linked one goes takes over at once.
TEST_F(KeepLinkTest, WaitingClientTakesOverAtTheDrop) {
  auto waiting = makeFakeConnection("127.0.0.1:50002");
  h.network.lastListener()->offerClient(waiting);
  h.threads.pumpUntil([&] { return h.relay->waitingClients() == 1; });
  drop(link, Drop::kReset);
  EXPECT_EQ(h.relay->clientSocketId(), waiting->id);
  EXPECT_EQ(h.network.gameCount(), 1u);
}

// With keep link 0 a drop ends the link as it always did.
TEST_F(KeepLinkTest, OffEndsTheLinkAsBefore) {
  h.settings.keep_link = 0;
  drop(link, Drop::kReset);
  EXPECT_EQ(kept(), 0);
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(link.game->closed);
}

}  // namespace
}  // namespace didedudu
