// The traffic of a link: query interception for line and key-stroke
// clients, queues and backpressure, stale events, the end of a link, the
// traffic log and its redaction, and the telnet filter in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/inflate_stream.h"
#include "relay/text_saving.h"
#include "support/byte_text.h"
#include "support/deflate_text.h"
#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::RelayHarness;

using testing::bytes;
using testing::SocketEvent;

// A client in character mode announces it, as telnet does.
const std::string kDoSga = bytes({255, 253, 3});

// Each test gets its own relay, already started and linked to one client and one game, since gtest
// builds a fresh fixture per test. Traffic is then pushed in at either end and read back from the
// other end's sent text.
class RelayTrafficTest : public ::testing::Test {
 protected:
  // The checks stand here and not in a constructor because ASSERT macros return from a void
  // function. If one fails, gtest skips the test body, so no test touches a null client or game.
  void SetUp() override {
    ASSERT_TRUE(h.start());
    link = h.connect();
    ASSERT_TRUE(link.client && link.game);
  }
  RelayHarness h;
  RelayHarness::Link link;
};

// The query word is matched with its case: "item yeti" is answered to the client and kept from the
// game, while "Item yeti" goes through unchanged.
TEST_F(RelayTrafficTest, LineClientQueryAnsweredOtherLinesForwarded) {
  h.clientSends(link, "item yeti\r\n");
  h.clientSends(link, "look\r\n");
  h.clientSends(link, "Item yeti\r\n");
  EXPECT_EQ(link.client->sent, "answer(yeti)\n");
  EXPECT_EQ(link.game->sent, "look\r\nItem yeti\r\n");
}

struct KeyStrokeCase {
  const char* name;
  // A std::string, not a char pointer, since one of the forms ends in NUL and would be cut short
  // as a C string.
  std::string enter;  // how the client sends Enter
};

// The parameter is added to the traffic fixture, so SetUp runs anew for each form of Enter and no
// half-typed line passes from one form to the next.
class KeyStrokeTest : public RelayTrafficTest,
                      public ::testing::WithParamInterface<KeyStrokeCase> {};

// In character mode the game gets each key as it is typed, so the query and its Enter reach it
// too. The answer comes on top of that, whereas a line client's query is withheld.
TEST_P(KeyStrokeTest, KeysForwardedAndLineAnswered) {
  h.clientSends(link, kDoSga);  // telnet in character mode says so first
  std::string typed = "item yeti";
  for (char c : typed) h.clientSends(link, std::string(1, c));
  h.clientSends(link, GetParam().enter);
  EXPECT_EQ(link.game->sent, kDoSga + typed + GetParam().enter);
  EXPECT_EQ(link.client->sent, "answer(yeti)\n");
  // An Enter of two bytes must leave nothing behind: the LF or NUL after the CR would otherwise
  // become the first character of the next line, and a query typed there would not match.
  EXPECT_EQ(h.relay->collectedKeys(), "");
}

// The length 2 is given because the literal's NUL is part of the key; without it the string would
// hold the CR alone and the case would test another Enter.
INSTANTIATE_TEST_SUITE_P(
    Enter, KeyStrokeTest,
    ::testing::Values(KeyStrokeCase{"CrNul", std::string("\r\0", 2)},
                      KeyStrokeCase{"CrLf", "\r\n"}, KeyStrokeCase{"Lf", "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayTrafficTest, EveryReceivedByteIsRelayedAndOfferedWhole) {
  // The data holds NULs, doubled 255 bytes (telnet's escape for one 255) and a CR NUL pair. The
  // relay passes them on as they came, neither unescaping nor ending a string at a NUL.
  const std::string from_client = bytes({'a', 0, 'b', 255, 255, 0, '\r', 0});
  const std::string from_game = bytes({'x', 0, 'y', '\r', 0, 255, 255, 1});
  h.clientSends(link, from_client);
  h.gameSends(link, from_game);
  EXPECT_EQ(link.game->sent, from_client);
  EXPECT_EQ(link.client->sent, from_game);
  // A line that may be a query is offered with every byte, but the NUL of
  // its CR NUL end.
  h.clientSends(link, "item " + bytes({0, 'b', 255, 255, '\r', 0}));
  // Calling back() on an empty container is undefined, so a query that was never offered has to
  // stop the test here.
  ASSERT_FALSE(h.processed.empty());
  EXPECT_EQ(h.processed.back(), "item " + bytes({0, 'b', 255, 255, '\r'}));
  // The game's text has not grown since the first exchange: the offered line was withheld from it
  // although it held NUL and 255 bytes.
  EXPECT_EQ(link.game->sent, from_client);
}

// Queries and plain lines alternate in one receive, so the relay has to go on after the first line
// and sort each one. Both outputs keep the order of the packet.
TEST_F(RelayTrafficTest, LinesSharingAPacketAreEachAnsweredOrForwarded) {
  std::string packet;
  for (int i = 0; i < 16; ++i)
    packet +=
        "item q" + std::to_string(i) + "\r\nsay " + std::to_string(i) + "\r\n";
  h.clientSends(link, packet);
  std::string answers, said;
  for (int i = 0; i < 16; ++i) {
    answers += "answer(q" + std::to_string(i) + ")\n";
    said += "say " + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(link.client->sent, answers);
  EXPECT_EQ(link.game->sent, said);
}

TEST_F(RelayTrafficTest, HalfCloseDeliversTheGamesLastAnswer) {
  h.clientSends(link, "quit\r\n");
  // The flag only says what a read will find; the readable event after it is what makes the relay
  // read and notice the end.
  link.client->end_of_stream = true;  // the client ends its sending only
  h.clientEvent(link, SocketEvent::kReadable);
  EXPECT_EQ(link.game->sent, "quit\r\n");
  // Only the sending side towards the game is shut. Closing the whole link here would lose the
  // "Goodbye." that the game sends in reply to "quit".
  EXPECT_TRUE(link.game->send_shut) << "the end is passed on to the game";
  EXPECT_TRUE(h.relay->connected());
  h.gameSends(link, "Goodbye.\r\n");
  EXPECT_EQ(link.client->sent, "Goodbye.\r\n");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);
  EXPECT_FALSE(h.relay->connected());
  EXPECT_EQ(h.ui.count(RelayNote::kLinkClosed), 1);
  // The reason names the side that ended first. The game's end is what finally closes the link,
  // yet the client had stopped sending before it.
  for (const auto& [kind, detail] : h.ui.notes()) {
    if (kind == RelayNote::kLinkClosed) {
      EXPECT_EQ(detail, "client closed");
    }
  }
}

// Unlike a client's end, a game's end is not passed on as a half close: with nothing queued the
// client is closed outright, so its send_shut stays false.
TEST_F(RelayTrafficTest, AGameThatClosesEndsTheLinkAtOnce) {
  h.gameSends(link, "Bye.\r\n");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);
  EXPECT_FALSE(h.relay->connected());
  EXPECT_FALSE(link.client->send_shut);
  EXPECT_TRUE(link.client->closed);
}

// "item unfini" may still become a query, so it is held back from the game. When the client ends
// without a line end it can no longer be one, and dropping it would lose typed text.
TEST_F(RelayTrafficTest, HeldLineReachesTheGameWhenTheClientCloses) {
  h.clientSends(link, "item unfini");
  EXPECT_EQ(link.game->sent, "");
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  EXPECT_EQ(link.game->sent, "item unfini");
}

// The offer, IAC WILL 86, is cut after its second byte. The filter has to hold 255 251 until the
// option arrives, then answer the game with IAC DO 86 and show the client none of it.
TEST_F(RelayTrafficTest, CompressionOfferTakenAndHiddenFromClient) {
  h.gameSends(link, "hello" + bytes({255, 251}));
  h.gameSends(link, bytes({86}) + "world");
  EXPECT_EQ(link.client->sent, "helloworld");
  EXPECT_EQ(link.game->sent, bytes({255, 253, 86}));
}

// The offer and the subnegotiation that starts compression, eight bytes in all; whatever follows
// the closing 255 240 is read as compressed.
const std::string kCompressStart =
    bytes({255, 251, 86, 255, 250, 86, 255, 240});

// One receive that inflates forty-fold: the game is read no further while
// the client's queue is full, and every byte arrives in order.
TEST_F(RelayTrafficTest, ACompressedBurstWaitsForTheClient) {
  std::string text;
  for (int i = 0; text.size() < 2'000'000; ++i)
    text += "The yeti hits you hard. <" + std::to_string(i % 7) + "00hp>\r\n";
  const std::string burst = kCompressStart + testing::deflateText(text);
  // Guards the premise of the test: if the text compressed less than forty-fold, the burst would
  // no longer show one small receive growing far past the queue.
  ASSERT_LT(burst.size() * 40, text.size());
  // With a window of zero the client takes nothing, so all inflated text has to wait in the relay.
  link.client->send_window = 0;
  // The last 16 bytes are kept back so that the game still has something unread once the relay has
  // paused. An unchanged count of receive calls then proves that the event did not read it.
  h.gameSends(link, burst.substr(0, burst.size() - 16));
  h.threads.runPosted();
  EXPECT_FALSE(link.game->read_interest) << "the game is still read";
  const int calls = link.game->receive_calls;
  link.game->incoming.push_back(burst.substr(burst.size() - 16));
  h.gameEvent(link, SocketEvent::kReadable);
  EXPECT_EQ(link.game->receive_calls, calls);
  link.client->send_window = static_cast<size_t>(-1);
  h.clientEvent(link, SocketEvent::kWritable);
  // The text left over is passed on over several turns of the loop, so the test pumps until it has
  // all come. Comparing inside EXPECT_TRUE keeps a failure from printing two strings of about 2
  // MB.
  h.threads.pumpUntil([&] { return link.client->sent.size() >= text.size(); });
  EXPECT_EQ(link.client->sent.size(), text.size());
  EXPECT_TRUE(link.client->sent == text);
  EXPECT_EQ(link.game->sent, bytes({255, 253, 86}));
}

// What a compressing game saves is noted while it is linked, and at the
// end; a game that never compressed gets no such note.
TEST_F(RelayTrafficTest, TheSavingIsNotedWhileLinkedAndAtTheEnd) {
  // Seven bytes of plain text come first. They give no note by themselves, but they count in both
  // totals once the game compresses.
  h.gameSends(link, "plain\r\n");
  h.threads.advance(ConnectionRelay::kTextNotePeriod);
  EXPECT_EQ(h.ui.count(RelayNote::kGameTextSoFar), 0);
  const std::string text(100000, 'x');
  const std::string wire = kCompressStart + testing::deflateText(text);
  h.gameSends(link, wire);
  h.threads.advance(ConnectionRelay::kTextNotePeriod);
  ASSERT_EQ(h.ui.count(RelayNote::kGameTextSoFar), 1);
  // The first total is the text after inflating, 7 + 8 + 100000 = 100015 bytes, with the eight
  // start bytes counted in. The second is what came over the wire: the same 7 plus the start bytes
  // and the deflated data.
  const std::string saving =
      textSavingText(7 + kCompressStart.size() + text.size(), 7 + wire.size());
  EXPECT_EQ(h.ui.notes().back(),
            std::make_pair(RelayNote::kGameTextSoFar, saving));
  h.endLink(link);
  EXPECT_EQ(h.ui.count(RelayNote::kGameTextTotal), 1);
  EXPECT_EQ(h.ui.count(RelayNote::kGameTextSoFar), 1) << "no note after it";
}

// Compressed text that cannot be read: the whole lines before it, the one
// line, the end; the console names the damage and tells the saving.
TEST_F(RelayTrafficTest, DamagedCompressedTextEndsTheLink) {
  h.gameSends(link, kCompressStart + testing::deflateText("A yeti.\r\n") +
                        "\x07" + "garbage");
  h.threads.runPosted();
  EXPECT_EQ(link.client->sent,
            std::string("A yeti.\r\n") + RelayLink::kDamagedLine);
  EXPECT_TRUE(link.client->closed);
  EXPECT_TRUE(link.game->closed);
  bool told = false;
  // Only the beginning of the detail is compared, since rfind from position 0 matches a prefix;
  // the text after it may vary.
  for (const auto& [note, detail] : h.ui.notes())
    if (note == RelayNote::kLinkClosed)
      told = detail.rfind(InflateStream::kDamaged, 0) == 0;
  EXPECT_TRUE(told);
  EXPECT_EQ(h.ui.count(RelayNote::kGameTextTotal), 1);
}

// The window takes three bytes, so "fir" goes out and "st " waits. The relay's own answer and the
// later game text have to join the same queue, or the answer would land in the middle of "first ".
TEST_F(RelayTrafficTest, WhatASendDidNotTakeWaitsInOrder) {
  link.client->send_window = 3;
  h.gameSends(link, "first ");
  h.clientSends(link, "item yeti\r\n");  // the reply queues behind
  h.gameSends(link, "second");
  EXPECT_EQ(link.client->sent, "fir");
  EXPECT_TRUE(link.client->write_interest);
  link.client->send_window = static_cast<size_t>(-1);
  h.clientEvent(link, SocketEvent::kWritable);
  EXPECT_EQ(link.client->sent, "first answer(yeti)\nsecond");
  // Interest in writable events lasts only while something is queued; left on, a real loop could
  // wake again and again for a socket with nothing to send.
  EXPECT_FALSE(link.client->write_interest);
}

TEST_F(RelayTrafficTest, FullQueueStopsReadingUntilItDrains) {
  link.client->send_window = 0;
  std::string expected;
  const std::string block(ConnectionRelay::kReceiveSize, 'g');
  size_t chunks = 0;
  while (link.game->read_interest) {
    std::string chunk = block;
    // Each chunk starts with its own letter, so a block lost or moved shows in the final
    // comparison instead of hiding among equal blocks.
    chunk[0] = static_cast<char>('a' + chunks % 26);
    expected += chunk;
    h.gameSends(link, chunk);
    // The limit turns a relay that never pauses into a failed test instead of an endless loop.
    ASSERT_LT(++chunks, 1000u) << "reading never stopped";
  }
  EXPECT_GE(expected.size(), ConnectionRelay::kQueueBound);
  // More arrives while paused; an event now must not read it.
  const int calls = link.game->receive_calls;
  for (int i = 0; i < 3; ++i) {
    std::string chunk = block;
    chunk[0] = static_cast<char>('0' + i);
    expected += chunk;
    // Put straight into the socket without an event, so the test decides when the relay hears of
    // it.
    link.game->incoming.push_back(chunk);
  }
  h.gameEvent(link, SocketEvent::kReadable);
  EXPECT_EQ(link.game->receive_calls, calls);
  // The client drains: reading resumes by itself and everything arrives.
  link.client->send_window = static_cast<size_t>(-1);
  h.clientEvent(link, SocketEvent::kWritable);
  // No further readable event is sent for the three waiting chunks. Reading them is up to the
  // relay itself, through the work it posts.
  h.threads.runPosted();
  EXPECT_TRUE(link.game->read_interest);
  EXPECT_EQ(link.client->sent.size(), expected.size());
  EXPECT_TRUE(link.client->sent == expected);
}

// Here the client is both the source and the slow reader: its queries make answers that it does
// not take. Reading it must stop too, or the queue would grow without end.
TEST_F(RelayTrafficTest, RepliesPilingUpStopReadingTheClient) {
  link.client->send_window = 0;
  size_t queries = 0;
  while (link.client->read_interest) {
    h.clientSends(link, "item " + std::string(4000, 'q') + "\r\n");
    ASSERT_LT(++queries, 1000u) << "reading never stopped";
  }
  // An answer is nine bytes longer than its query word: "answer(" is 7, then ")" and the newline.
  // The client is read until these 4009-byte answers reach the hard bound, not merely kQueueBound.
  EXPECT_GE(queries * (4000 + 9), ConnectionRelay::kQueueHardBound);
  link.client->send_window = static_cast<size_t>(-1);
  h.clientEvent(link, SocketEvent::kWritable);
  EXPECT_TRUE(link.client->read_interest);
  EXPECT_EQ(link.client->sent.size(), queries * (4000 + 9));
}

TEST_F(RelayTrafficTest, GameCloseDeliversWhatIsQueuedFirst) {
  link.client->send_window = 0;
  h.gameSends(link, "last words");
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kReadable);
  // The game's end has been read, but ten bytes still wait for the client. The link ends only when
  // the writable event has emptied the queue.
  EXPECT_TRUE(h.relay->connected()) << "ended before the client had it all";
  link.client->send_window = static_cast<size_t>(-1);
  h.clientEvent(link, SocketEvent::kWritable);
  EXPECT_EQ(link.client->sent, "last words");
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(link.client->closed && link.game->closed);
  EXPECT_EQ(h.network.listenerCount(), 1u) << "the listener stays open";
  EXPECT_FALSE(h.network.listener(0)->isClosed());
  EXPECT_EQ(h.ui.animation_restarts, 1);
  EXPECT_EQ(h.ui.count(RelayNote::kLinkClosed), 1);
}

// A single closed event covers 40 chunks of 100 bytes. The relay has to keep reading by itself to
// the end of the stream; stopping after one receive would lose the rest.
TEST_F(RelayTrafficTest, ClosedEventReadsWhatRemainsWithoutMoreEvents) {
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    std::string chunk(100, static_cast<char>('A' + i % 26));
    expected += chunk;
    link.game->incoming.push_back(chunk);
  }
  link.game->end_of_stream = true;
  h.gameEvent(link, SocketEvent::kClosed);
  h.threads.pumpUntil([&] { return !h.relay->connected(); });
  EXPECT_EQ(link.client->sent, expected);
  EXPECT_FALSE(h.relay->connected());
}

// A send that fails differs from one that takes only part: nothing is kept for later, and the
// client is closed along with the game.
TEST_F(RelayTrafficTest, FailedSendEndsTheLink) {
  link.game->send_error = 104;
  h.clientSends(link, "look\r\n");
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(link.client->closed);
}

TEST_F(RelayTrafficTest, EventsOfAClosedLinkAreDropped) {
  h.endLink(link);
  ASSERT_FALSE(h.relay->connected());
  RelayHarness::Link next = h.connect("127.0.0.1:50001");
  ASSERT_TRUE(next.client && next.game);
  // The counts are taken before the late events, so any read of the new link's sockets on behalf
  // of the old ones shows as a difference.
  const int client_calls = next.client->receive_calls;
  const int game_calls = next.game->receive_calls;
  // Late events of the first link's sockets.
  h.gameEvent(link, SocketEvent::kClosed);
  h.clientEvent(link, SocketEvent::kClosed);
  h.clientEvent(link, SocketEvent::kReadable);
  h.threads.runPosted();
  EXPECT_TRUE(h.relay->connected());
  EXPECT_EQ(next.client->receive_calls, client_calls);
  EXPECT_EQ(next.game->receive_calls, game_calls);
  h.clientSends(next, "look\r\n");
  EXPECT_EQ(next.game->sent, "look\r\n");
}

// The typed line belongs to the relay, not to the link: "it" from the first client and "em x" from
// the next make "item x", which is answered to the second. Each client announces character mode
// for itself.
TEST_F(RelayTrafficTest, UnfinishedLineCarriesIntoTheNextLink) {
  h.clientSends(link, kDoSga);
  h.clientSends(link, "i");
  h.clientSends(link, "t");
  h.endLink(link);
  RelayHarness::Link next = h.connect("127.0.0.1:50001");
  ASSERT_TRUE(next.client);
  h.clientSends(next, kDoSga);
  for (char c : std::string("em x\r")) h.clientSends(next, std::string(1, c));
  EXPECT_EQ(next.client->sent, "answer(x)\n");
}

TEST_F(RelayTrafficTest, TrafficLogRecordsInOrder) {
  h.settings.masslog = true;
  h.clientSends(link, kDoSga);
  h.clientSends(link, "a");
  h.clientSends(link, "\r\n");
  h.gameSends(link, "ok");
  h.clientSends(link, "look\r\n");
  // The packet is logged whole first, then each item line again in a record of its own. The "look"
  // before it gets the packet record alone.
  h.clientSends(link, "item a\r\nitem b\n");
  // Key strokes are logged as the line they make, not a record each.
  EXPECT_EQ(h.log.text, "\ngot: " + kDoSga +
                            "\nen masse: a\r"
                            "\nrgot: ok"
                            "\ngot: look\r\n"
                            "\ngot: item a\r\nitem b\n"
                            "\nen masse: item a\r\n"
                            "\nen masse: item b\n");
}

TEST_F(RelayTrafficTest, SecretsTypedWithEchoOnStayOutOfTheLog) {
  h.settings.masslog = true;
  h.gameSends(link, "Enter your password: ");  // no IAC WILL ECHO
  h.clientSends(link, "hunter2\r\n");
  // The new prompt ends the password state, so the next line is logged again, with only the secret
  // cut from the login.
  h.gameSends(link, "Welcome.\r\n> ");
  h.clientSends(link, "connect Bob s3cret\r\n");
  EXPECT_EQ(link.game->sent, "hunter2\r\nconnect Bob s3cret\r\n");
  EXPECT_EQ(h.log.text.find("hunter2"), std::string::npos) << h.log.text;
  EXPECT_EQ(h.log.text.find("s3cret"), std::string::npos) << h.log.text;
  EXPECT_NE(h.log.text.find("\ngot: connect Bob\r\n"), std::string::npos);
}

// However a secret is cut into packets, the log never holds it, and the
// game still gets every byte.
TEST_F(RelayTrafficTest, SecretsStayOutOfTheLogHoweverTheyArrive) {
  // The colour reset comes after the colon, so the prompt is recognised only if escape sequences
  // are left out of account.
  const std::string kPrompt = "\x1b[1;37mPassword:\x1b[0m ";
  struct Case {
    const char* name;
    std::string game_first;  // what the game says before the client types
    std::vector<std::string> chunks;
    std::string logged;  // what the client's records say, joined
  };
  // At a password prompt each packet leaves one marker, even one holding just the line end, so
  // three pieces give three. A login keeps its command, name and line end, wherever the cut falls.
  const Case kCases[] = {
      {"a coloured prompt, the line in one packet",
       kPrompt,
       {"Zq9x\r\n"},
       "<password hidden>"},
      {"a coloured prompt, the line in pieces",
       kPrompt,
       {"Zq", "9x", "\r\n"},
       "<password hidden><password hidden><password hidden>"},
      {"a login in two packets",
       "",
       {"connect Name Zq", "9x\r\n"},
       "connect Name\r\n"},
      {"a login cut before the secret",
       "",
       {"connect Name ", "Zq9x\r\n"},
       "connect Name\r\n"},
      {"a login cut inside the word",
       "",
       {"conn", "ect Name Zq9x\r\n"},
       "connect Name\r\n"},
  };
  for (const Case& c : kCases) {
    // A harness per case, because a prompt or an unfinished line left by one case would change how
    // the next one is logged.
    RelayHarness fresh;
    fresh.settings.masslog = true;
    ASSERT_TRUE(fresh.start());
    RelayHarness::Link l = fresh.connect();
    ASSERT_TRUE(l.client && l.game) << c.name;
    if (!c.game_first.empty()) fresh.gameSends(l, c.game_first);
    std::string sent;
    for (const std::string& chunk : c.chunks) {
      fresh.clientSends(l, chunk);
      sent += chunk;
    }
    EXPECT_EQ(l.game->sent, sent) << c.name;
    std::string logged;
    const std::string& log = fresh.log.text;
    for (std::size_t at = log.find("\ngot: "); at != std::string::npos;
         at = log.find("\ngot: ", at + 1)) {
      // The prefix "\ngot: " is six characters long. Records of the game start with "\nrgot: " and
      // so are not found by this search.
      const std::size_t from = at + 6;
      // A record runs to the next record's prefix.
      const std::size_t end =
          std::min({log.find("\ngot: ", from), log.find("\nrgot: ", from),
                    log.find("\nen masse: ", from)});
      logged += log.substr(from, end - from);
    }
    EXPECT_EQ(logged, c.logged) << c.name;
    // The two halves are looked for separately, since a secret cut between packets could show one
    // half without the other.
    EXPECT_EQ(log.find("Zq"), std::string::npos) << c.name;
    EXPECT_EQ(log.find("9x"), std::string::npos) << c.name;
  }
}

TEST_F(RelayTrafficTest, AKeyByKeyLoginIsLoggedAsOneRedactedLine) {
  h.settings.masslog = true;
  h.clientSends(link, kDoSga);
  for (char c : std::string("connect Name secret\r\n"))
    h.clientSends(link, std::string(1, c));
  EXPECT_EQ(link.game->sent, kDoSga + "connect Name secret\r\n");
  // The keys make one record, written when the CR completes the line. The LF after it adds nothing
  // to the log, though the game receives it.
  EXPECT_EQ(h.log.text, "\ngot: " + kDoSga + "\nen masse: connect Name\r");
}

TEST_F(RelayTrafficTest, ALineAfterTheAnsweredPromptIsLoggedAgain) {
  h.settings.masslog = true;
  h.gameSends(link, "Password: ");
  h.clientSends(link, kDoSga);  // telnet commands are no line
  h.clientSends(link, "s");
  // The game's last line is now "Password: *" and no longer looks like a prompt. The line begun at
  // the prompt has to stay secret until its Enter, or "s3" would be logged.
  h.gameSends(link, "*");  // the game's own echo ends the prompt line
  h.clientSends(link, "3");
  h.clientSends(link, "\r");
  h.clientSends(link, "look\r\n");
  EXPECT_EQ(h.log.text.find("en masse: s3"), std::string::npos) << h.log.text;
  EXPECT_NE(h.log.text.find("\ngot: look\r\n"), std::string::npos)
      << h.log.text;
}

TEST_F(RelayTrafficTest, TrafficLogOffWritesNothing) {
  h.clientSends(link, "a");
  h.clientSends(link, "\r");
  h.gameSends(link, "ok");
  EXPECT_EQ(h.log.text, "");
}

TEST_F(RelayTrafficTest, PasswordNeverLoggedNorOfferedAsQuery) {
  h.settings.masslog = true;
  h.gameSends(link, "Password: " + bytes({255, 251, 1}));
  // Cleared so that the later check for emptiness speaks only of lines typed after the prompt.
  h.processed.clear();
  // This would be a query at any other time. While the game has echo off it goes to the game as
  // typed, both as a whole line and key by key, since a password may look like a query.
  h.clientSends(link, "item secret\r\n");
  for (char c : std::string("pw\r")) h.clientSends(link, std::string(1, c));
  EXPECT_EQ(link.game->sent, "item secret\r\npw\r");
  EXPECT_EQ(link.client->sent, "Password: " + bytes({255, 251, 1}));
  EXPECT_TRUE(h.processed.empty());
  EXPECT_EQ(h.log.text.find("secret"), std::string::npos);
  EXPECT_EQ(h.log.text.find("en masse"), std::string::npos);
  EXPECT_NE(h.log.text.find("\ngot: <password hidden>"), std::string::npos);
  // Echo back on: queries work again.
  h.gameSends(link, bytes({255, 252, 1}) + "\r\n");
  h.clientSends(link, "item yeti\r\n");
  EXPECT_NE(link.client->sent.find("answer(yeti)\n"), std::string::npos);
}

}  // namespace
}  // namespace didedudu
