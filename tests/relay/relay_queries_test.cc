// Queries answered off the UI thread: the order of answers and of the
// client's later lines, game text that never waits, the pause while many
// queries wait, and what a link that ends does to its queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::RelayHarness;
using testing::SocketEvent;

// The link is made first and the answers held afterwards, so a test can look at both ends while a
// query is pending. Here a line starting with "item " is a query, answered with "answer(...)";
// h.processed lists the queries handed to the worker, and releaseAnswers() lets their answers
// through.
class RelayQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.start());
    link = h.connect();
    ASSERT_TRUE(link.client && link.game);
    h.hold_answers = true;  // the worker is busy until releaseAnswers()
  }
  RelayHarness h;
  RelayHarness::Link link;
};

TEST_F(RelayQueriesTest, GameTextFlowsWhileAQueryWaits) {
  h.clientSends(link, "item a\r\n");
  h.gameSends(link, "The sun rises.\r\n");
  EXPECT_EQ(link.client->sent, "The sun rises.\r\n");
  h.releaseAnswers();
  EXPECT_EQ(link.client->sent, "The sun rises.\r\nanswer(a)\n");
}

// "say 2" waits behind query a and "say 3" behind query b, though b came in a separate receive;
// after the release each side gets its lines in the order typed.
TEST_F(RelayQueriesTest, LaterLinesForTheGameWaitBehindTheQuery) {
  h.clientSends(link, "say 1\r\nitem a\r\nsay 2\r\n");
  h.clientSends(link, "item b\r\nsay 3\r\n");
  EXPECT_EQ(link.game->sent, "say 1\r\n") << "only what came before";
  h.releaseAnswers();
  EXPECT_EQ(link.client->sent, "answer(a)\nanswer(b)\n");
  EXPECT_EQ(link.game->sent, "say 1\r\nsay 2\r\nsay 3\r\n");
}

TEST_F(RelayQueriesTest, KeysOfACharacterModeClientDoNotWait) {
  const std::string do_sga("\xff\xfd\x03", 3);
  h.clientSends(link, do_sga);
  // One receive per key, so the query line is put together from single characters and ends at the
  // bare \r. Unlike a whole line, "look" passes while the answer is still held.
  for (char key : std::string("item b\rlook"))
    h.clientSends(link, std::string(1, key));
  EXPECT_EQ(h.processed, std::vector<std::string>{"item b\r"});
  EXPECT_EQ(link.game->sent, do_sga + "item b\rlook")
      << "keys go to the game as typed, a query line's too";
  h.releaseAnswers();
  EXPECT_EQ(link.client->sent, "answer(b)\n");
}

// What one receive brought is never refused: past the pause mark every
// query line still waits its turn, and the plain lines between reach the
// game in order, each after the answers before it.
TEST_F(RelayQueriesTest, EveryQueryOfAPasteIsAnsweredInItsTurn) {
  const int count = QuerySequencer::kReadingPausesAt + 4;
  std::string packet, answers, plain;
  for (int i = 0; i < count; ++i) {
    packet += "item q" + std::to_string(i) + "\r\n";
    answers += "answer(q" + std::to_string(i) + ")\n";
    if (i % 5 == 4) {
      packet += "say " + std::to_string(i) + "\r\n";
      plain += "say " + std::to_string(i) + "\r\n";
    }
  }
  h.clientSends(link, packet);
  EXPECT_EQ(h.processed.size(), static_cast<std::size_t>(count));
  EXPECT_FALSE(link.client->read_interest) << "the client is not read";
  EXPECT_EQ(link.client->sent, "");
  EXPECT_EQ(link.game->sent, "");

  h.releaseAnswers();
  EXPECT_EQ(link.client->sent, answers);
  EXPECT_EQ(link.game->sent, plain);
  EXPECT_TRUE(link.client->read_interest) << "read again once fewer wait";
}

// A plain line waits for the queries before it, not for those after it.
TEST_F(RelayQueriesTest, APlainLineGoesOnceTheQueriesBeforeItAreAnswered) {
  h.hold_answers = false;
  h.clientSends(link, "item a\r\nsay 1\r\n");
  EXPECT_EQ(link.game->sent, "say 1\r\n");
  h.hold_answers = true;
  h.clientSends(link, "say 2\r\nitem b\r\nsay 3\r\n");
  EXPECT_EQ(link.game->sent, "say 1\r\nsay 2\r\n");
  h.releaseAnswers();
  EXPECT_EQ(link.game->sent, "say 1\r\nsay 2\r\nsay 3\r\n");
  EXPECT_EQ(link.client->sent, "answer(a)\nanswer(b)\n");
}

// One receive may take several chunks' worth; the client still pauses
// between chunks, so queries in a later chunk wait in the socket.
TEST_F(RelayQueriesTest, QueriesOfALaterChunkWaitWhileSixteenDo) {
  std::string first;
  for (int i = 0; i < QuerySequencer::kReadingPausesAt; ++i)
    first += "item q" + std::to_string(i) + "\r\n";
  first += "say ";
  first += std::string(ConnectionRelay::kReceiveSize - first.size() - 2, 'x');
  first += "\r\n";
  ASSERT_EQ(first.size(), ConnectionRelay::kReceiveSize);
  h.clientSends(link, first + "item r\r\nsay hi\r\n");
  EXPECT_EQ(h.processed.size(),
            static_cast<std::size_t>(QuerySequencer::kReadingPausesAt));
  EXPECT_FALSE(link.client->read_interest);

  h.releaseAnswers();
  EXPECT_EQ(h.processed.back(), "item r\r\n") << "read again";
  h.releaseAnswers();
  EXPECT_EQ(link.client->sent.find("Query error"), std::string::npos);
  EXPECT_EQ(link.game->sent, first.substr(first.find("say ")) + "say hi\r\n");
}

TEST_F(RelayQueriesTest, WhatWaitsBehindAQueryIsBoundedLikeAQueue) {
  h.clientSends(link, "item a\r\n");
  const std::string paste(ConnectionRelay::kQueueBound, 'x');
  h.clientSends(link, "say " + paste + "\r\n");
  // Readable again after each burst, as poll says while data waits.
  auto readAll = [&] {
    // Stops when the client is paused or drained; the cap of 1000 keeps the test from looping
    // forever if neither happens.
    for (int i = 0; i < 1000 && link.client->read_interest &&
                    !link.client->incoming.empty();
         ++i)
      h.clientEvent(link, SocketEvent::kReadable);
  };
  readAll();
  EXPECT_FALSE(link.client->read_interest)
      << "the client is not read while that much waits";
  EXPECT_FALSE(link.client->incoming.empty());
  EXPECT_EQ(link.game->sent, "");
  h.releaseAnswers();
  readAll();
  EXPECT_TRUE(link.client->read_interest);
  // The 6 is "say " plus \r\n, 4 + 2: the whole line arrives once, with nothing lost to the pause.
  EXPECT_EQ(link.game->sent.size(), paste.size() + 6);
}

TEST_F(RelayQueriesTest, TheClipboardCopyComesWithTheAnswer) {
  h.settings.use_clipboard = true;
  h.clientSends(link, "item a\r\n");
  // A copy already made here would be of text the client has not yet received.
  EXPECT_TRUE(h.clipboard.copies.empty());
  h.releaseAnswers();
  EXPECT_EQ(h.clipboard.copies, std::vector<std::string>{"answer(a)\n"});
}

TEST_F(RelayQueriesTest, ALinkThatEndsStopsItsQueries) {
  h.clientSends(link, "item a\r\n");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);
  ASSERT_FALSE(h.relay->connected());
  // The one pending query is cancelled as the link goes down, not when its answer turns up.
  EXPECT_EQ(h.cancelled.size(), 1u);
  h.releaseAnswers();  // nothing is left to answer
  EXPECT_EQ(link.client->sent, "");
}

TEST_F(RelayQueriesTest, AClientThatOnlyEndsItsInputStillGetsItsAnswers) {
  h.clientSends(link, "item a\r\nsay bye\r\n");
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  // The end of input keeps its place behind the held line: the answer is released, "say bye" goes
  // out, and only then is the game's sending side shut.
  EXPECT_FALSE(link.game->send_shut) << "its last line has not gone yet";
  EXPECT_TRUE(h.cancelled.empty());
  h.releaseAnswers();
  EXPECT_EQ(link.client->sent, "answer(a)\n");
  EXPECT_EQ(link.game->sent, "say bye\r\n");
  EXPECT_TRUE(link.game->send_shut);
}

}  // namespace
}  // namespace didedudu
