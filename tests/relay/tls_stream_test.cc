// TLS as a layer over the stream below: the handshake's end told from the
// loop, text that came with it kept for whoever starts the layer, records
// held in the engine while frozen, and close_notify before the half-close.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relay/tls_stream.h"
#include "support/fake_relay_platform.h"
#include "support/fake_tls.h"

namespace didedudu {
namespace {

using testing::FakeConnection;
using testing::FakeRelayThreads;
using testing::FakeStreamSocket;
using testing::FakeTlsEngine;
using testing::fakeTlsPlaintext;
using testing::fakeTlsRecord;
using testing::FakeTlsScript;
using testing::makeFakeConnection;
using testing::SocketEvent;

class TlsStreamTest : public ::testing::Test {
 protected:
  // The layer owns the socket stream and the engine; the test keeps shares of the connection and
  // the script behind them.
  TlsStreamTest() {
    tls = std::make_unique<TlsStream>(
        std::make_unique<FakeStreamSocket>(game, &loop),
        std::make_unique<FakeTlsEngine>(script), loop);
  }
  void gameSends(std::string wire) {
    game->incoming.push_back(std::move(wire));
    game->socket->deliver(SocketEvent::kReadable);
    loop.runPosted();
  }
  // Runs the handshake to its end, the game's first text `more` with it.
  void handshake(const std::string& more) {
    tls->handshake([this](Status done) { result = std::move(done); });
    EXPECT_FALSE(result) << "never inside handshake()";
    loop.runPosted();
    // The handshake record and more travel as one chunk, so text can reach the engine in the same
    // read that ends the handshake. A failed assertion here returns from the helper alone, and the
    // test goes on.
    gameSends(fakeTlsRecord('H', "cert") + more);
    ASSERT_TRUE(result && result->ok());
  }
  void start() {
    ByteStream::Callbacks callbacks;
    callbacks.on_data = [this](std::string_view bytes) { data.append(bytes); };
    callbacks.on_end = [this](const Status& end) { ends.push_back(end); };
    ASSERT_TRUE(tls->start(std::move(callbacks)).ok());
  }

  FakeRelayThreads loop;
  std::shared_ptr<FakeConnection> game = makeFakeConnection("192.0.2.1:4443");
  std::shared_ptr<FakeTlsScript> script = std::make_shared<FakeTlsScript>();
  std::unique_ptr<TlsStream> tls;
  std::optional<Status> result;
  std::string data;
  std::vector<Status> ends;
};

TEST_F(TlsStreamTest, TextThatCameWithTheHandshakeWaitsForStart) {
  handshake(fakeTlsRecord('D', "Welcome!\r\n"));
  // Running the loop before start() gives the text a chance to be delivered too early or lost; it
  // must still be there afterwards.
  loop.runPosted();
  start();
  EXPECT_EQ(data, "") << "not inside start()";
  loop.runPosted();
  EXPECT_EQ(data, "Welcome!\r\n");
}

TEST_F(TlsStreamTest, FrozenRecordsWaitInTheEngineAndTheStreamBelow) {
  handshake("");
  start();
  loop.runPosted();
  tls->freeze();
  EXPECT_FALSE(game->read_interest) << "the stream below is frozen too";
  // Records that reached the engine before the freeze stay there.
  game->socket->thaw();
  // With just the socket thawed, both records pass into the engine while the TLS layer stays
  // frozen; the socket is then frozen again, as tls->freeze() had left it.
  game->incoming.push_back(fakeTlsRecord('D', "one ") +
                           fakeTlsRecord('D', "two"));
  game->socket->deliver(SocketEvent::kReadable);
  game->socket->freeze();
  loop.runPosted();
  EXPECT_EQ(data, "");
  tls->thaw();
  loop.runPosted();
  EXPECT_EQ(data, "one two");
}

TEST_F(TlsStreamTest, CloseNotifyGoesBeforeTheHalfCloseAndTheGameMayAnswer) {
  handshake("");
  start();
  tls->write("quit\r\n");
  tls->writeEof();
  tls->write("dropped");
  // The text, the close and the shutdown have all gone out by the round's end; dropped, written
  // after writeEof(), must not show in the plaintext.
  loop.runRoundEnd();
  bool closed = false;
  EXPECT_EQ(fakeTlsPlaintext(game->sent, &closed), "quit\r\n");
  EXPECT_TRUE(closed);
  EXPECT_TRUE(game->send_shut);
  // The C record ends the reading side: the end comes with an ok status though the connection
  // itself reports no end of stream.
  gameSends(fakeTlsRecord('D', "Goodbye.\r\n") + fakeTlsRecord('C', ""));
  EXPECT_EQ(data, "Goodbye.\r\n");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].ok());
}

TEST_F(TlsStreamTest, AGameThatHangsUpInTheHandshakeIsToldAsSuch) {
  tls->handshake([this](Status done) { result = std::move(done); });
  loop.runPosted();
  // The connection ends before any handshake record came. start() was not called, so the
  // handshake's own callback is the one told.
  game->end_of_stream = true;
  game->socket->deliver(SocketEvent::kReadable);
  loop.runPosted();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->message(),
            "the game closed the connection during the TLS handshake");
}

}  // namespace
}  // namespace didedudu
