/*
 * Pins down, by literal expectations, when a game address is refused as unset or as the proxy's
 * own service port, how a port is read out of an address text, and how the run's settings and the
 * replayed lines are put into words. The address cases run through one table, with the service
 * port held at 4000. The wording tests instead carry one settings object or replay buffer from
 * step to step, so each expectation there builds on the changes above it.
 */
#include "relay/game_server_check.h"

#include <gtest/gtest.h>

#include "relay/client_stand_in.h"
#include "relay/game_address_text.h"

namespace didedudu {
namespace {

TEST(GameServerCheckTest, TheServicePortOnThisMachineIsNoGame) {
  struct Case {
    const char* host;
    std::int32_t port;
    const char* listen;
    std::optional<GameServerFault> fault;
  };
  const auto kOwn = GameServerFault::kOwnServicePort;
  const Case cases[] = {
      {"", 23, "127.0.0.1", GameServerFault::kNoneSet},
      {"localhost", 4000, "127.0.0.1", kOwn},
      {"LocalHost", 4000, "127.0.0.1", kOwn},
      {"mud.localhost", 4000, "127.0.0.1", kOwn},
      {"127.0.0.1", 4000, "127.0.0.1", kOwn},
      {"127.1.2.3", 4000, "127.0.0.1", kOwn},
      {"[::1]", 4000, "127.0.0.1", kOwn},
      {"::ffff:127.0.0.1", 4000, "127.0.0.1", kOwn},
      {"0.0.0.0", 4000, "127.0.0.1", kOwn},
      {"192.168.1.5", 4000, "192.168.1.5", kOwn},
      // Another port, or a machine that is not this one.
      {"localhost", 4001, "127.0.0.1", std::nullopt},
      {"game.example.org", 4000, "127.0.0.1", std::nullopt},
      {"192.168.1.5", 4000, "127.0.0.1", std::nullopt},
      {"128.0.0.1", 4000, "127.0.0.1", std::nullopt},
      {"localhost.example.org", 4000, "127.0.0.1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gameServerFault(c.host, c.port, c.listen, 4000), c.fault)
        << c.host << ":" << c.port << " listening on " << c.listen;
  }
}

TEST(GameServerCheckTest, PortOfAddress) {
  EXPECT_EQ(portOfAddress("127.0.0.1:4000"), 4000);
  EXPECT_EQ(portOfAddress("[::1]:65535"), 65535);
  EXPECT_EQ(portOfAddress("[::1]"), std::nullopt);
  // 65535 is the highest port, so 65536 must give no value rather than wrap round to 0.
  EXPECT_EQ(portOfAddress("host:65536"), std::nullopt);
  EXPECT_EQ(portOfAddress("host:"), std::nullopt);
}

TEST(RunDescriptionTest, NamesTheGameAndTheOptionsInForce) {
  ProxySettings s;
  EXPECT_EQ(runDescription(s, "HINT"), "; no game server set: HINT");
  s.host_name = "game.example.org";
  EXPECT_EQ(runDescription(s, "HINT"),
            " for game.example.org:4000 (no TLS, keep link off, MXP off)");
  s.host_name = "::1";
  s.host_port = 23;
  s.tls = true;
  s.keep_link = 60;
  s.mxp = true;
  EXPECT_EQ(runDescription(s, "HINT"),
            " for [::1]:23 (TLS, keep link 60 s, MXP on)");
  // The host is still ::1, so making the service port equal to game port 23 is enough to add the
  // complaint and the hint.
  s.service_port = 23;
  EXPECT_EQ(runDescription(s, "HINT"),
            " for [::1]:23 (TLS, keep link 60 s, MXP on); but the game server "
            "[::1]:23 is DideduDU's own service port, where your MUD client "
            "connects; name the game's own address; HINT");
}

TEST(ReplayLineTest, SaysHowLongAgoTheFirstLineCame) {
  using std::chrono::seconds;
  EXPECT_EQ(ClientStandIn::agoText(seconds(0)), "0 s ago");
  EXPECT_EQ(ClientStandIn::agoText(seconds(59)), "59 s ago");
  EXPECT_EQ(ClientStandIn::agoText(seconds(60)), "1 min ago");
  EXPECT_EQ(ClientStandIn::agoText(seconds(3599)), "59 min ago");
  EXPECT_EQ(ClientStandIn::agoText(seconds(3600)), "1 h ago");
  // 86399 s is 23 h with 3599 s over, and those round down to 59 min.
  EXPECT_EQ(ClientStandIn::agoText(seconds(86399)), "23 h 59 min ago");

  ReplayBuffer replay;
  EXPECT_EQ(ClientStandIn::replayLine(replay, seconds(5)), "");
  replay.append("A goblin arrives.\r\n");
  EXPECT_EQ(ClientStandIn::replayLine(replay, seconds(5)),
            "DideduDU: 1 line arrived while you were away (5 s ago)\r\n");
  // Text without a line end counts as a line too, which makes two; 125 s rounds down to 2 min.
  replay.append("> ");
  EXPECT_EQ(ClientStandIn::replayLine(replay, seconds(125)),
            "DideduDU: 2 lines arrived while you were away (the first 2 min "
            "ago)\r\n");
}

}  // namespace
}  // namespace didedudu
