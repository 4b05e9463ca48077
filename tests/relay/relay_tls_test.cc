// TLS to the game through the relay, on a fake engine whose records a test
// reads and writes by hand: the handshake before the link, the trust
// decided on the certificate, and the link over the encrypted stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_tls.h"
#include "support/relay_test_harness.h"
#include "tls/certificate_trust.h"

namespace didedudu {
namespace {

using testing::fakeCertificateDigest;
using testing::FakeTlsEngine;
using testing::fakeTlsPlaintext;
using testing::fakeTlsRecord;
using testing::FakeTlsScript;
using testing::makeFakeConnection;
using testing::MapFingerprintStore;
using testing::RelayHarness;
using testing::SocketEvent;

constexpr char kGame[] = "game.example:4000";

class RelayTlsTest : public ::testing::Test {
 protected:
  RelayTlsTest() {
    h.settings.tls = true;
    h.relay->setGameTls({[script = script](const std::string& host)
                             -> Expected<std::unique_ptr<TlsEngine>> {
                           script->host = host;
                           ++script->engines;
                           return std::unique_ptr<TlsEngine>(
                               std::make_unique<FakeTlsEngine>(script));
                         },
                         &store});
    EXPECT_TRUE(h.start());
  }

  // Offers a client and runs the relay until its game is connected and
  // waits for the handshake.
  RelayHarness::Link arrive() {
    RelayHarness::Link link;
    link.client = makeFakeConnection("127.0.0.1:50000");
    const std::size_t games = h.network.gameCount();
    h.relay->applySettings(h.settings);
    h.network.lastListener()->offerClient(link.client);
    EXPECT_TRUE(h.threads.pumpUntil([&] {
      return h.network.gameCount() > games && h.network.game(games)->started;
    }));
    link.game = h.network.game(games);
    return link;
  }

  // The game answers the handshake with `certificate` (and `more` after
  // it in the same chunk).
  void gameHello(const RelayHarness::Link& link, const std::string& certificate,
                 const std::string& more = "") {
    h.gameSends(link, fakeTlsRecord('H', certificate) + more);
  }

  bool linked(const RelayHarness::Link& link) {
    return h.relay->clientSocketId() == link.client->id;
  }

  RelayHarness h;
  std::shared_ptr<FakeTlsScript> script = std::make_shared<FakeTlsScript>();
  MapFingerprintStore store;
};

TEST_F(RelayTlsTest, FirstUseIsSavedToldAndLinked) {
  RelayHarness::Link link = arrive();
  EXPECT_EQ(script->host, "game.example");
  EXPECT_FALSE(linked(link));
  gameHello(link, "cert A");
  ASSERT_TRUE(linked(link));
  const std::string fp =
      certificateFingerprint(fakeCertificateDigest("cert A"));
  EXPECT_EQ(store.values[kGame], fp);
  ASSERT_EQ(h.ui.certificateLines().size(), 1u);
  const std::string line = h.ui.certificateLines()[0];
  EXPECT_EQ(link.client->sent, line + "\r\n");
  EXPECT_NE(line.find(fp), std::string::npos);

  // Both ways over the records; the game sees nothing but records.
  h.clientSends(link, "say hi\r\n");
  EXPECT_EQ(fakeTlsPlaintext(link.game->sent), "say hi\r\n");
  link.client->sent.clear();
  h.gameSends(link, fakeTlsRecord('D', "Hi \xff\xff there\r\n"));
  EXPECT_EQ(link.client->sent, "Hi \xff\xff there\r\n");
  // Queries stay local.
  h.clientSends(link, "item sword\r\n");
  EXPECT_EQ(fakeTlsPlaintext(link.game->sent), "say hi\r\n");
}

TEST_F(RelayTlsTest, TextThatCameWithTheHandshakeReachesTheClient) {
  RelayHarness::Link link = arrive();
  store.values[kGame] = certificateFingerprint(fakeCertificateDigest("cert A"));
  gameHello(link, "cert A", fakeTlsRecord('D', "Welcome!\r\n"));
  ASSERT_TRUE(linked(link));
  h.threads.runPosted();
  EXPECT_EQ(link.client->sent, "Welcome!\r\n");  // pinned: silent
  EXPECT_TRUE(h.ui.certificateLines().empty());
}

// An engine hands out a record per read, and records left in it get no
// readiness event: every one of a burst reaches the client, and a close
// that came behind them ends the link only after them.
TEST_F(RelayTlsTest, EveryRecordOfOneReceiveReachesTheClient) {
  store.values[kGame] = certificateFingerprint(fakeCertificateDigest("cert A"));
  struct Case {
    const char* name;
    int records;
    std::size_t size;  // of each record's text
    bool then_close;
  };
  const Case cases[] = {
      {"small records", 40, 8, false},
      {"small records, then close_notify", 40, 8, true},
      // More than one receive's buffer of text.
      {"a screenful of records", 200, 1000, false},
      {"a screenful, then close_notify", 200, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool then_close = c.then_close;
    RelayHarness::Link link = arrive();
    gameHello(link, "cert A");
    ASSERT_TRUE(linked(link));
    std::string wire, want;
    for (int i = 0; i < c.records; ++i) {
      std::string line = std::to_string(i) + "\r\n";
      line.insert(0, c.size - line.size(), 'x');
      wire += fakeTlsRecord('D', line);
      want += line;
    }
    if (then_close) wire += fakeTlsRecord('C', "");
    h.gameSends(link, wire);
    // Text left in the engine is read on by a posted continuation, as
    // the loop would run it.
    EXPECT_TRUE(h.threads.pumpUntil([&] {
      return link.client->sent.size() >= want.size();
    })) << link.client->sent.size()
        << " of " << want.size() << " bytes";
    EXPECT_TRUE(link.client->sent == want);
    EXPECT_EQ(link.client->closed.load(), then_close);
    if (!then_close) h.endLink(link);
  }
}

TEST_F(RelayTlsTest, AChangedCertificateDropsTheGameBeforeAnyData) {
  const std::string old_fp =
      certificateFingerprint(fakeCertificateDigest("cert A"));
  store.values[kGame] = old_fp;
  RelayHarness::Link link = arrive();
  h.clientSends(link, "password\r\n");  // not read before the link anyway
  gameHello(link, "cert B");
  EXPECT_FALSE(linked(link));
  EXPECT_TRUE(link.game->closed);
  EXPECT_TRUE(link.client->closed);
  EXPECT_EQ(fakeTlsPlaintext(link.game->sent), "");
  const std::string new_fp =
      certificateFingerprint(fakeCertificateDigest("cert B"));
  EXPECT_EQ(link.client->sent.rfind(
                "DideduDU: cannot reach " + std::string(kGame) + ": ", 0),
            0u);
  EXPECT_NE(link.client->sent.find(old_fp), std::string::npos);
  EXPECT_NE(link.client->sent.find(new_fp), std::string::npos);
  EXPECT_EQ(h.ui.certificateLines().size(), 1u);
  EXPECT_EQ(store.values[kGame], old_fp);

  // The next client is refused the same way; a player who says yes
  // trusts the new one for the connection after.
  RelayHarness::Link again = arrive();
  gameHello(again, "cert B");
  EXPECT_FALSE(linked(again));
  ASSERT_TRUE(h.ui.trust_new_);
  h.ui.trust_new_();
  EXPECT_EQ(store.values[kGame], new_fp);
  RelayHarness::Link third = arrive();
  gameHello(third, "cert B");
  EXPECT_TRUE(linked(third));
}

TEST_F(RelayTlsTest, AuthorityIsRecordedAndLaterRequired) {
  script->verified = true;
  RelayHarness::Link link = arrive();
  gameHello(link, "cert CA");
  ASSERT_TRUE(linked(link));
  EXPECT_EQ(store.values[kGame], "authority");
  EXPECT_EQ(link.client->sent, "");
  h.endLink(link);

  script->verified = false;
  RelayHarness::Link later = arrive();
  gameHello(later, "self-signed");
  EXPECT_FALSE(linked(later));
  EXPECT_NE(later.client->sent.find("authority-signed certificate was seen"),
            std::string::npos);
}

// The player hears of an authority record that cannot be saved, as of a
// first-use fingerprint, and plays all the same.
TEST_F(RelayTlsTest, AnAuthorityThatCannotBeRecordedIsToldAndLinked) {
  script->verified = true;
  store.writable = false;
  RelayHarness::Link link = arrive();
  gameHello(link, "cert CA");
  ASSERT_TRUE(linked(link));
  ASSERT_EQ(h.ui.certificateLines().size(), 1u);
  const std::string line = h.ui.certificateLines()[0];
  EXPECT_NE(line.find("not saved (read-only file system)"), std::string::npos)
      << line;
  EXPECT_EQ(link.client->sent, line + "\r\n");
}

TEST_F(RelayTlsTest, HandshakeFailuresTryTheNextAddressThenTellTheClient) {
  h.network.setAddresses({"192.0.2.1:4000", "192.0.2.2:4000"});
  RelayHarness::Link first = arrive();
  h.gameSends(first, fakeTlsRecord('X', ""));
  ASSERT_TRUE(h.threads.pumpUntil([&] { return h.network.gameCount() == 2; }));
  RelayHarness::Link second{first.client, h.network.game(1)};
  ASSERT_TRUE(h.threads.pumpUntil([&] { return second.game->started; }));
  second.game->end_of_stream = true;  // hangs up mid-handshake
  h.gameEvent(second, SocketEvent::kReadable);
  EXPECT_TRUE(first.client->closed);
  EXPECT_EQ(
      first.client->sent.rfind("DideduDU: cannot reach " + std::string(kGame) +
                                   ": TLS handshake failed: ",
                               0),
      0u);
  EXPECT_EQ(h.ui.errors(),
            std::vector<std::string>{
                "Failed to set up a secure connection to Orlith"});
}

TEST_F(RelayTlsTest, TheConnectTimeoutCoversTheHandshake) {
  h.settings.connect_timeout = 3;
  RelayHarness::Link link = arrive();
  h.threads.advance(std::chrono::seconds(3));
  EXPECT_TRUE(link.game->closed);
  EXPECT_TRUE(link.client->closed);
  EXPECT_NE(link.client->sent.find("did not finish in time"),
            std::string::npos);
}

TEST_F(RelayTlsTest, HeldCiphertextIsSentOnWritableAndTheCloseFollowsIt) {
  store.values[kGame] = certificateFingerprint(fakeCertificateDigest("cert A"));
  RelayHarness::Link link = arrive();
  gameHello(link, "cert A");
  ASSERT_TRUE(linked(link));
  link.game->sent.clear();
  link.game->send_window = 1500;  // part of the first record only
  h.clientSends(link, std::string(5000, 'x') + "\n");
  link.client->end_of_stream = true;
  h.clientEvent(link, SocketEvent::kReadable);
  EXPECT_TRUE(link.game->write_interest);
  EXPECT_FALSE(link.game->send_shut);
  for (int i = 0; i < 100 && link.game->write_interest; ++i) {
    link.game->send_window = 1500;
    h.gameEvent(link, SocketEvent::kWritable);
  }
  bool closed = false;
  EXPECT_EQ(fakeTlsPlaintext(link.game->sent, &closed),
            std::string(5000, 'x') + "\n");
  EXPECT_TRUE(closed);  // close_notify, then the end of sending
  EXPECT_TRUE(link.game->send_shut);
}

TEST_F(RelayTlsTest, WithoutAnEngineTheClientIsToldTlsIsUnavailable) {
  h.relay->setGameTls({});
  auto client = makeFakeConnection("127.0.0.1:50001");
  h.network.lastListener()->offerClient(client);
  ASSERT_TRUE(h.threads.pumpUntil([&] { return client->closed.load(); }));
  EXPECT_NE(client->sent.find("TLS is not available"), std::string::npos);
}

}  // namespace
}  // namespace didedudu
