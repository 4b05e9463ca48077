// Every link ends, and the clients that wait are served cleanly: the game
// that never closes, the player who reconnects at once, waiting clients
// that hang up, the bound on waiting clients, and a listener restarted
// while clients wait or a game connect is under way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::FakeConnection;
using testing::makeFakeConnection;
using testing::RelayHarness;
using testing::SocketEvent;

constexpr std::string_view kWaitLineText = ConnectionRelay::kWaitLine;

// Each test begins with one live client and game pair, so a client offered later meets a relay
// that is already taken. Ends are staged by setting a flag on a fake connection, which by itself
// tells the relay nothing.
class LinkEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.start());
    link = h.connect();
    ASSERT_TRUE(link.client && link.game);
  }
  // Offers `count` clients and runs the UI thread until each is accepted.
  std::vector<std::shared_ptr<FakeConnection>> offer(int count) {
    std::vector<std::shared_ptr<FakeConnection>> clients;
    // The notes add up over the whole test and the link from SetUp() is already among them, so
    // progress is measured from this count rather than from zero.
    const int seen = accepted();
    for (int i = 0; i < count; ++i) {
      clients.push_back(makeFakeConnection("127.0.0.1:" + std::to_string(i)));
      h.network.lastListener()->offerClient(clients.back());
    }
    EXPECT_TRUE(
        h.threads.pumpUntil([&] { return accepted() == seen + count; }));
    return clients;
  }
  // Sums the three outcomes a new client can have, so offer() need not know which one applies: 65
  // offered with the bound at 64 give 64 waiting and one turned away.
  int accepted() {
    return h.ui.count(RelayNote::kClientWaiting) +
           h.ui.count(RelayNote::kClientTurnedAway) +
           h.ui.count(RelayNote::kClientConnected);
  }
  static constexpr std::string_view kWaitLine = ConnectionRelay::kWaitLine;
  RelayHarness h;
  RelayHarness::Link link;
};

TEST_F(LinkEndTest, AGameThatNeverClosesIsLetGoTwoSecondsAfterTheEnd) {
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  ASSERT_TRUE(link.game->send_shut);
  // Brackets the deadline: at 1,999 ms the link must still stand, and the next millisecond, the
  // 2,000th, must end it.
  h.threads.advance(ConnectionRelay::kGameCloseGrace -
                    std::chrono::milliseconds(1));
  EXPECT_TRUE(h.relay->connected()) << "the game may still say goodbye";
  h.threads.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(link.game->closed.load());

  h.threads.advance(std::chrono::seconds(1));  // a player back 3 s later
  RelayHarness::Link next = h.connect();
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, "");
}

TEST_F(LinkEndTest, APlayerWhoReconnectsAtOnceIsLinkedAtOnce) {
  for (int i = 0; i < 10; ++i) {
    // The old client's end has arrived but not yet been read.
    link.client->end_of_stream = true;
    // No event is fired for the old client here, so the relay has to notice the pending end while
    // it takes in the new one.
    RelayHarness::Link next = h.connect("127.0.0.1:" + std::to_string(i));
    ASSERT_TRUE(next.client && next.game) << "reconnect " << i;
    EXPECT_EQ(next.client->sent, "")
        << "reconnect " << i << " was told to wait";
    // The clock has not moved, so the old game was closed without its grace period.
    EXPECT_TRUE(link.game->closed.load());
    link = next;
  }
  EXPECT_EQ(h.ui.count(RelayNote::kClientWaiting), 0);
}

TEST_F(LinkEndTest, AClientThatEndsWhileAnotherWaitsMakesWayAtOnce) {
  auto waiting = offer(1);
  EXPECT_EQ(waiting[0]->sent, kWaitLine);
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  // A waiting client cuts the grace short: with nobody waiting, the same event only shuts the
  // sending side.
  EXPECT_TRUE(link.game->closed.load());
  EXPECT_TRUE(h.threads.pumpUntil(
      [&] { return h.relay->clientSocketId() == waiting[0]->id; }));
}

TEST_F(LinkEndTest, WaitingClientsThatHungUpGetNoGameConnection) {
  auto waiting = offer(20);
  // No event goes with the flag, so the relay has to find out when it turns to these clients after
  // the link ends.
  for (auto& client : waiting) client->left = true;
  h.endLink(link);
  h.threads.runPosted();
  EXPECT_EQ(h.network.gameCount(), 1u) << "only the first link's game";
  EXPECT_EQ(h.relay->waitingClients(), 0u);
  for (auto& client : waiting) EXPECT_TRUE(client->closed.load());
  RelayHarness::Link next = h.connect();
  EXPECT_TRUE(next.client && next.game) << "the next client is served";
}

TEST_F(LinkEndTest, AtMostSixtyFourClientsWait) {
  // One more than the bound: the first 64 fill the queue and the last finds it full. The client
  // linked in SetUp() takes no place in it.
  auto clients = offer(ConnectionRelay::kMaxWaitingClients + 1);
  EXPECT_EQ(h.relay->waitingClients(), ConnectionRelay::kMaxWaitingClients);
  EXPECT_EQ(clients.front()->sent, kWaitLine);
  EXPECT_EQ(clients.back()->sent, ConnectionRelay::kTooManyWaiting);
  EXPECT_TRUE(clients.back()->closed.load());
  EXPECT_EQ(h.ui.count(RelayNote::kClientTurnedAway), 1);
}

TEST_F(LinkEndTest, RestartWhileAClientWaitsServesTheNextClient) {
  auto waiting = offer(1);
  h.settings.service_port = 4001;  // the Settings dialog's OK
  // A second start() closes the waiting clients instead of carrying them over to the new listener.
  ASSERT_TRUE(h.start());
  EXPECT_TRUE(waiting[0]->closed.load());
  EXPECT_EQ(h.relay->waitingClients(), 0u);
  RelayHarness::Link next = h.connect();
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, "");
}

// Builds its own harness because LinkEndTest would already have finished a connect. The steps are
// taken singly, to stop between the look-up's answer and the finished game connect.
TEST(RelayRestart, RestartWhileAGameConnectIsUnderWayServesTheNextClient) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  auto first = makeFakeConnection("127.0.0.1:1");
  h.network.lastListener()->offerClient(first);
  ASSERT_TRUE(h.threads.pumpUntil(
      [&] { return h.ui.count(RelayNote::kClientConnected) == 1; }));
  ASSERT_TRUE(h.threads.waitUntilPosted());  // the look-up's answer
  h.threads.runPosted();
  ASSERT_EQ(h.network.pendingConnects(), 1) << "the game connect under way";
  ASSERT_TRUE(h.start());
  // Checked before any posted work runs: start() itself has to drop the connect.
  EXPECT_EQ(h.network.pendingConnects(), 0);
  h.threads.runPosted();  // nothing of the old connect arrives
  EXPECT_TRUE(first->closed.load());
  RelayHarness::Link next = h.connect();
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, "") << "not told to wait for a connect "
                                      "that no longer exists";
}

// A player whose client gives up on a game that does not answer and
// tries again is no other client: the retry is not told to wait behind
// the connect its own first try left, which may take the whole connect
// timeout; and a client that waited behind that connect goes first.
class GaveUpOnTheGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.start());
    h.network.holdConnects(true);  // a game that does not answer
    h.network.lastListener()->offerClient(first);
    ASSERT_TRUE(h.threads.pumpUntil(
        [&] { return h.ui.count(RelayNote::kClientConnected) == 1; }));
    ASSERT_TRUE(h.threads.waitUntilPosted());  // the look-up's answer
    h.threads.runPosted();
    ASSERT_EQ(h.network.pendingConnects(), 1) << "the game connect under way";
  }
  RelayHarness h;
  std::shared_ptr<FakeConnection> first = makeFakeConnection("127.0.0.1:1");
};

TEST_F(GaveUpOnTheGameTest, TheRetryIsLinkedAtOnce) {
  first->left = true;
  h.network.holdConnects(false);
  RelayHarness::Link next = h.connect("127.0.0.1:2");
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, "") << "told to wait for its own first try";
  EXPECT_EQ(h.ui.count(RelayNote::kClientWaiting), 0);
  EXPECT_TRUE(first->closed.load());
  EXPECT_EQ(h.network.pendingConnects(), 0) << "the first try's connect";
}

TEST_F(GaveUpOnTheGameTest, OneWaitingBehindItGoesBeforeTheRetry) {
  auto waiting = makeFakeConnection("127.0.0.1:2");
  h.network.lastListener()->offerClient(waiting);
  ASSERT_TRUE(h.threads.pumpUntil(
      [&] { return h.ui.count(RelayNote::kClientWaiting) == 1; }));
  first->left = true;
  h.network.holdConnects(false);
  auto retry = makeFakeConnection("127.0.0.1:3");
  h.network.lastListener()->offerClient(retry);
  ASSERT_TRUE(h.threads.pumpUntil([&] {
    return h.relay->clientSocketId() == waiting->id;
  })) << "the waiting client was left waiting";
  EXPECT_EQ(retry->sent, kWaitLineText);
  EXPECT_FALSE(retry->closed.load());
}

}  // namespace
}  // namespace didedudu
