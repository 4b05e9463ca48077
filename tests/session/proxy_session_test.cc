#include "session/proxy_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_relay_platform.h"
#include "support/test_database.h"

namespace didedudu::testing {
namespace {

// The embedded form: NUL-terminated records, the last one "END".
std::string embeddedSet(const std::vector<std::string>& records) {
  std::string data;
  for (const std::string& record : records) data += record + '\0';
  return data;
}

class ProxySessionTest : public ::testing::Test {
 protected:
  ~ProxySessionTest() override {
    session_.shutdown({});
    threads_.joinAll();
  }

  FakeNetwork network_;
  FakeRelayThreads threads_;
  FakeRelayUi ui_;
  RecordingTrafficLog log_;
  ProxySettings settings_;
  ProxySession session_{settings_, {network_, threads_, ui_, log_}};
};

TEST_F(ProxySessionTest, QueriesTypedOnALinkAreAnsweredFromTheDatabase) {
  const std::string data =
      embeddedSet({eqRecord("yeti fur boots"), "NAMEMAP", "POPS", "END"});
  const DatabaseStart start = session_.openDatabase(data);
  ASSERT_TRUE(start.opened);
  EXPECT_TRUE(start.embedded_loaded);
  RecordingClipboard clipboard;
  settings_.use_clipboard = true;
  session_.connectQueries(&clipboard);
  ASSERT_TRUE(session_.startRelay());

  auto client = makeFakeConnection("127.0.0.1:50000");
  network_.lastListener()->offerClient(client);
  ASSERT_TRUE(threads_.pumpUntil(
      [&] { return session_.relay().clientSocketId() == client->id; }));
  client->incoming.push_back("item yeti\n");
  session_.relay().onClientSocketEvent(client->id, SocketEvent::kReadable);

  // The answer comes from the query worker, through the UI thread.
  EXPECT_TRUE(threads_.pumpUntil([&] {
    return client->sent.find("yeti fur boots") != std::string::npos;
  })) << client->sent;
  EXPECT_EQ(network_.game(0)->sent, "");
  EXPECT_EQ(clipboard.copies.size(), 1u);
}

TEST_F(ProxySessionTest, AProgramWithoutItsDataSetStillStarts) {
  const DatabaseStart start = session_.openDatabase(std::nullopt);
  EXPECT_TRUE(start.opened);
  EXPECT_FALSE(start.embedded_loaded);
}

TEST_F(ProxySessionTest, ShutdownClosesListenerDatabaseLinkThenRunsTheHooks) {
  ASSERT_TRUE(session_.openDatabase(embeddedSet({"END"})).opened);
  session_.connectQueries(nullptr);
  ASSERT_TRUE(session_.startRelay());
  auto client = makeFakeConnection("127.0.0.1:50000");
  std::shared_ptr<FakeListener> listener = network_.lastListener();
  listener->offerClient(client);
  ASSERT_TRUE(threads_.pumpUntil([&] { return session_.relay().connected(); }));

  std::vector<std::string> steps;
  auto observe = [&](const char* hook) {
    steps.push_back(hook);
    EXPECT_TRUE(listener->isClosed()) << hook;
    EXPECT_FALSE(session_.database().isOpen()) << hook;
    EXPECT_TRUE(client->closed.load()) << hook;
    EXPECT_TRUE(network_.game(0)->closed.load()) << hook;
  };
  session_.shutdown({[&] { observe("release"); }, [&] { observe("save"); }});
  session_.shutdown({[&] { observe("again"); }, nullptr});  // only once
  EXPECT_EQ(steps, (std::vector<std::string>{"release", "save"}));
  EXPECT_FALSE(session_.startRelay());  // nothing reopens after shutdown
}

// A qeq that would run for ten minutes: the relay keeps going while it
// runs, and shutdown stops it.
TEST_F(ProxySessionTest, ASlowQueryNeitherHoldsTheGameNorTheShutdown) {
  ASSERT_TRUE(session_
                  .openDatabase(embeddedSet(
                      {eqRecord("yeti fur boots"), "NAMEMAP", "POPS", "END"}))
                  .opened);
  session_.database().setStatementTimeLimit(std::chrono::minutes(20));
  session_.connectQueries(nullptr);
  ASSERT_TRUE(session_.startRelay());
  auto client = makeFakeConnection("127.0.0.1:50000");
  network_.lastListener()->offerClient(client);
  ASSERT_TRUE(threads_.pumpUntil(
      [&] { return session_.relay().clientSocketId() == client->id; }));
  client->incoming.push_back(
      "qeq where (with recursive c(x) as (select 1 union all select x + 1 "
      "from c) select count(*) from c) > 0\n");
  session_.relay().onClientSocketEvent(client->id, SocketEvent::kReadable);

  std::shared_ptr<FakeConnection> game = network_.game(0);
  game->incoming.push_back("The sun rises.\r\n");
  session_.relay().onServerSocketEvent(game->id, SocketEvent::kReadable);
  EXPECT_EQ(client->sent, "The sun rises.\r\n");

  session_.shutdown({});  // would wait ten minutes for the query
  EXPECT_FALSE(session_.database().isOpen());
  threads_.runPosted();
  EXPECT_EQ(client->sent, "The sun rises.\r\n");
}

}  // namespace
}  // namespace didedudu::testing
