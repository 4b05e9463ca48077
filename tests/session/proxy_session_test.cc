/*
 * Drives a whole proxy session over a fake network, fake threads, in-memory files and a recording
 * traffic log, with an equipment database behind it. A test that needs a link opens the database,
 * connects the queries, starts the relay, then offers a client and plays its bytes through the
 * fake sockets. Answers come from a query worker by way of the loop, so a test pumps the loop
 * until they show up. The cases cover the order of loading, damaged data, typed queries, and what
 * shutdown closes and stops.
 */
#include "session/proxy_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/eq_columns.h"
#include "db/equipment_database.h"
#include "support/fake_relay_platform.h"
#include "support/memory_local_files.h"
#include "support/test_database.h"

namespace didedudu::testing {
namespace {

// The program's built-in data set: the sealed image of these records. Kept
// for the whole test, as the program keeps its own: without a user file the
// database reads it where it lies.
std::string_view embeddedSet(const std::vector<std::string>& records) {
  // The strings sit behind pointers, so the vector can grow without moving them, and the views
  // handed out earlier stay good.
  static std::vector<std::unique_ptr<std::string>> kept;
  kept.push_back(std::make_unique<std::string>(sealedImageOf(records)));
  return *kept.back();
}

class ProxySessionTest : public ::testing::Test {
 protected:
  ProxySessionTest() {
    network_.setLoop(&threads_);
    // The fake game answers at 127.0.0.1:4000: the service port is another.
    settings_.host_name = "game.example";
    settings_.service_port = 4100;
  }
  // Stops the session while the members it uses still exist. A test may have shut it down already;
  // a second call is allowed.
  ~ProxySessionTest() override { session_.shutdown({}); }

  // What openDatabase told, gathered from its Status and notices.
  struct Started {
    bool opened = false;
    bool embedded_loaded = true;
    std::vector<std::string> file_problems;
  };
  Started openDatabase(std::optional<std::string_view> image) {
    std::vector<Status> notices;
    Started started;
    started.opened = session_.openDatabase(image, files_, &notices).ok();
    for (const Status& notice : notices) {
      // A missing, damaged or cut-short built-in set comes as kCorruption and leaves the open
      // successful; other notices are taken to be about files, with their text kept in order.
      if (notice.is(Status::Code::kCorruption))
        started.embedded_loaded = false;
      else
        started.file_problems.push_back(notice.message());
    }
    return started;
  }

  FakeRelayThreads threads_;
  FakeNetwork network_;
  FakeRelayUi ui_;
  RecordingTrafficLog log_;
  MemoryLocalFiles files_;
  ProxySettings settings_;
  // Declared last, so it is destroyed first. It sees later changes to settings_: tests set masslog
  // and use_clipboard after it is built.
  ProxySession session_{settings_, {network_, threads_, ui_, log_}};
};

TEST_F(ProxySessionTest, QueriesTypedOnALinkAreAnsweredFromTheDatabase) {
  const std::string_view data =
      embeddedSet({eqRecord("yeti fur boots"), "NAMEMAP", "POPS", "END"});
  const Started start = openDatabase(data);
  ASSERT_TRUE(start.opened);
  EXPECT_TRUE(start.embedded_loaded);
  RecordingClipboard clipboard;
  settings_.use_clipboard = true;
  session_.connectQueries(&clipboard);
  ASSERT_TRUE(session_.startRelay());

  auto client = makeFakeConnection("127.0.0.1:50000");
  network_.lastListener()->offerClient(client);
  // The session takes the client up in later loop work, so typing waits until the relay names this
  // connection as its own.
  ASSERT_TRUE(threads_.pumpUntil(
      [&] { return session_.relay().clientSocketId() == client->id; }));
  client->incoming.push_back("item yeti\n");
  client->socket->deliver(SocketEvent::kReadable);
  threads_.runRoundEnd();

  // The answer comes from the query worker, through the UI thread.
  EXPECT_TRUE(threads_.pumpUntil([&] {
    return client->sent.find("yeti fur boots") != std::string::npos;
  })) << client->sent;
  // The query line is answered here and must not be passed on to the game.
  EXPECT_EQ(network_.game(0)->sent, "");
  EXPECT_EQ(clipboard.copies.size(), 1u);
}

TEST_F(ProxySessionTest, AProgramWithoutItsDataSetStillStarts) {
  files_.files["didedudu.csv"] = eqRecord("mine") + "\n";
  std::string damaged(embeddedSet({eqRecord("boots"), "END"}));
  // One flipped bit in the middle is enough: the sealed image must be refused as a whole, leaving
  // the user's row alone in the table.
  damaged[damaged.size() / 2] ^= 0x10;
  const struct {
    const char* name;
    std::optional<std::string> image;
  } cases[] = {{"missing", std::nullopt},
               {"damaged", damaged},
               {"cut short", damaged.substr(0, damaged.size() / 2)}};
  // The same session is opened three times. A count of 1 each time shows that an open does not add
  // to the rows of the last one.
  for (const auto& c : cases) {
    const Started start = openDatabase(c.image);
    EXPECT_TRUE(start.opened) << c.name;
    EXPECT_FALSE(start.embedded_loaded) << c.name;
    // The user's own rows are there all the same.
    EXPECT_EQ(countRows(&session_.database(), "eq"), 1) << c.name;
  }
}

TEST_F(ProxySessionTest, MasslogNotesBothLoadsEvenWithoutSources) {
  settings_.masslog = true;
  ASSERT_TRUE(openDatabase(std::nullopt).opened);
  // One line for the user's load and one for the built-in load, though neither had a source. The
  // second open, with masslog off, adds nothing.
  EXPECT_EQ(files_.files["didedudu.log"], "PDB OK\nPDB OK\n");
  settings_.masslog = false;
  ASSERT_TRUE(openDatabase(std::nullopt).opened);
  EXPECT_EQ(files_.files["didedudu.log"], "PDB OK\nPDB OK\n");
}

TEST_F(ProxySessionTest, TheUserFileLoadsFirstAndWins) {
  files_.files["didedudu.csv"] =
      "\xEF\xBB\xBF" + eqRecord("yeti fur boots", {{kEqDamage, "'mine'"}}) +
      "\r\n";
  const Started start =
      openDatabase(embeddedSet({eqRecord("yeti fur boots"), "END"}));
  EXPECT_TRUE(start.file_problems.empty());
  // Rows are joined with +=, so a built-in row kept beside the user's would lengthen the text.
  std::string damage;
  ASSERT_TRUE(session_.database()
                  .execute("select damage from eq",
                           [&](const RowView& row) { damage += row.value(0); })
                  .ok());
  EXPECT_EQ(damage, "mine");
}

// A name taken by something that is no regular file is told once and left
// alone; the program goes on with what it has.
TEST_F(ProxySessionTest, FilesThatAreNotFilesAreToldAndPassedOver) {
  settings_.masslog = true;
  files_.refused["didedudu.csv"] = "is a directory";
  files_.refused["didedudu.log"] = "is a FIFO";
  const Started start = openDatabase(embeddedSet({eqRecord("boots"), "END"}));
  EXPECT_TRUE(start.opened);
  EXPECT_TRUE(start.embedded_loaded);
  EXPECT_EQ(start.file_problems,
            (std::vector<std::string>{
                "didedudu.log is a FIFO; the loads are not logged",
                "didedudu.csv is a directory; using the built-in data only"}));
  EXPECT_EQ(countRows(&session_.database(), "eq"), 1);
}

TEST_F(ProxySessionTest, ShutdownClosesListenerDatabaseLinkThenRunsTheHooks) {
  ASSERT_TRUE(openDatabase(embeddedSet({"END"})).opened);
  session_.connectQueries(nullptr);
  ASSERT_TRUE(session_.startRelay());
  auto client = makeFakeConnection("127.0.0.1:50000");
  std::shared_ptr<FakeListener> listener = network_.lastListener();
  listener->offerClient(client);
  ASSERT_TRUE(threads_.pumpUntil([&] { return session_.relay().connected(); }));

  std::vector<std::string> steps;
  // Called from inside each hook, so it checks that everything is closed by then, not just after
  // shutdown() returns.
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
  ASSERT_TRUE(openDatabase(embeddedSet({eqRecord("yeti fur boots"), "NAMEMAP",
                                        "POPS", "END"}))
                  .opened);
  // Raised so that the time limit does not end the query first; the recursion below has no
  // stopping condition, so shutdown() has to interrupt it.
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
  client->socket->deliver(SocketEvent::kReadable);
  threads_.runRoundEnd();

  std::shared_ptr<FakeConnection> game = network_.game(0);
  game->incoming.push_back("The sun rises.\r\n");
  game->socket->deliver(SocketEvent::kReadable);
  threads_.runRoundEnd();
  EXPECT_EQ(client->sent, "The sun rises.\r\n");

  session_.shutdown({});  // would wait ten minutes for the query
  EXPECT_FALSE(session_.database().isOpen());
  // Runs whatever was still posted at shutdown; an answer to the stopped query must not reach the
  // client.
  threads_.runPosted();
  EXPECT_EQ(client->sent, "The sun rises.\r\n");
}

}  // namespace
}  // namespace didedudu::testing
