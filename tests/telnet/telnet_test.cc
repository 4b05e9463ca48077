// The game-side telnet filter (compression declined, echo followed) and
// the line assembly of key-stroke clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_text.h"
#include "telnet/server_telnet_filter.h"

namespace didedudu {
namespace {

using testing::bytes;

const std::string kIac = bytes({255});
std::string will(int option) { return bytes({255, 251, option}); }
std::string wont(int option) { return bytes({255, 252, option}); }
std::string dont(int option) { return bytes({255, 254, option}); }
std::string doOpt(int option) { return bytes({255, 253, option}); }

std::string sb(int option, const std::string& body = "") {
  return bytes({255, 250, option}) + body + bytes({255, 240});
}

struct FilterCase {
  const char* name;
  std::string game_sends;
  std::string client_gets;
  std::string game_gets;
  bool accept_compression = false;
};

class ServerTelnetFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Every case must come out the same however the stream is cut into chunks:
// whole, byte by byte, and in two at every position.
TEST_P(ServerTelnetFilterTest, SameResultForEveryChunking) {
  const FilterCase& c = GetParam();
  std::vector<std::vector<std::string>> chunkings;
  chunkings.push_back({c.game_sends});
  std::vector<std::string> single;
  for (char ch : c.game_sends) single.emplace_back(1, ch);
  chunkings.push_back(single);
  for (size_t cut = 1; cut < c.game_sends.size(); ++cut)
    chunkings.push_back(
        {c.game_sends.substr(0, cut), c.game_sends.substr(cut)});
  for (const auto& chunks : chunkings) {
    ServerTelnetFilter filter;
    filter.acceptCompression(c.accept_compression);
    std::string to_client, to_game;
    for (const std::string& chunk : chunks)
      filter.feed(chunk, &to_client, &to_game);
    EXPECT_EQ(to_client, c.client_gets) << "in " << chunks.size() << " chunks";
    EXPECT_EQ(to_game, c.game_gets) << "in " << chunks.size() << " chunks";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTelnetFilterTest,
    ::testing::Values(
        FilterCase{"PlainText", "Welcome!\r\n", "Welcome!\r\n", ""},
        FilterCase{"NulAndCrNul", bytes({'a', 0, '\r', 0, 'b'}),
                   bytes({'a', 0, '\r', 0, 'b'}), ""},
        FilterCase{"Compress2Declined", "hi" + will(86) + "there", "hithere",
                   dont(86)},
        FilterCase{"AllThreeDeclined", will(85) + will(86) + will(87), "",
                   dont(85) + dont(86) + dont(87)},
        FilterCase{"Compress2TakenTheOthersDeclined",
                   will(85) + "a" + will(86) + "b" + will(87), "ab",
                   dont(85) + doOpt(86) + dont(87), true},
        // The markers where compression starts never reach the client.
        FilterCase{"Compress2MarkerDropped", "a" + sb(86) + "b", "ab", "",
                   true},
        FilterCase{"Compress1MarkerDropped",
                   "a" + bytes({255, 250, 85, 251, 240}) + "b", "ab", ""},
        FilterCase{"Compress3SubnegotiationDropped", "a" + sb(87) + "b", "ab",
                   ""},
        FilterCase{"OtherSubnegotiationsPass", sb(201, "Core.Hello {}") + "x",
                   sb(201, "Core.Hello {}") + "x", ""},
        // A marker that ends a subnegotiation the game left open: the
        // client's is closed, the marker dropped.
        FilterCase{"MarkerAfterBrokenSubnegotiation",
                   bytes({255, 250, 24, 1}) + sb(86) + "x",
                   bytes({255, 250, 24, 1, 255, 240}) + "x", "", true},
        // A marker left open by a command: the command is the game's.
        FilterCase{"MarkerBrokenByACommand",
                   bytes({255, 250, 86, 255}) + will(1).substr(1) + "x",
                   will(1) + "x", ""},
        FilterCase{"OtherWillPasses", will(1) + will(3) + will(24),
                   will(1) + will(3) + will(24), ""},
        FilterCase{"DoAndWontOfCompressPass", doOpt(86) + wont(86) + dont(87),
                   doOpt(86) + wont(86) + dont(87), ""},
        FilterCase{"EscapedIacThenWillByteIsData",
                   kIac + kIac + bytes({251, 86}),
                   kIac + kIac + bytes({251, 86}), ""},
        // IAC WILL inside a subnegotiation means it was never ended: the
        // client's subnegotiation is closed there, and the offer is one of
        // its own, declined. The game's late IAC SE is a command alone.
        FilterCase{"OfferAfterBrokenSubnegotiationDeclined",
                   bytes({255, 250, 201, 255, 251, 86, 255, 240}) + "x",
                   bytes({255, 250, 201, 255, 240, 255, 240}) + "x", dont(86)},
        FilterCase{
            "BrokenSubnegotiationClosedBeforeAnOffer",
            bytes({255, 250, 24, 1}) + "abc" + will(91) + "You see a sign.",
            bytes({255, 250, 24, 1}) + "abc" + bytes({255, 240}) + will(91) +
                "You see a sign.",
            ""},
        FilterCase{"BrokenSubnegotiationClosedBeforeATwoByteCommand",
                   bytes({255, 250, 24, 255, 249}) + "text",
                   bytes({255, 250, 24, 255, 240, 255, 249}) + "text", ""},
        FilterCase{"SubnegotiationOpenedInsideAnother",
                   bytes({255, 250, 24, 255, 250, 31, 0, 255, 240}),
                   bytes({255, 250, 24, 255, 240, 255, 250, 31, 0, 255, 240}),
                   ""},
        FilterCase{"EscapedIacInASubnegotiationThenAnOfferDeclined",
                   bytes({255, 250, 24, 255, 255, 255, 251, 86}) + "x",
                   bytes({255, 250, 24, 255, 255, 255, 240}) + "x", dont(86)},
        FilterCase{"WillAfterSubnegotiationDeclined",
                   bytes({255, 250, 24, 1, 255, 240}) + will(86),
                   bytes({255, 250, 24, 1, 255, 240}), dont(86)},
        FilterCase{"TwoByteCommandPasses", "prompt>" + bytes({255, 249}),
                   "prompt>" + bytes({255, 249}), ""},
        FilterCase{"BinaryFfRunPasses", kIac + kIac + kIac + kIac,
                   kIac + kIac + kIac + kIac, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's MXP offer inside a subnegotiation it left open: the client's
// subnegotiation is closed, and the client still sees the one offer the
// proxy made, whose answer the game then gets.
TEST(ServerTelnetFilter, AnMxpOfferEndingASubnegotiationIsNegotiated) {
  MxpNegotiation mxp;
  std::string to_client = mxp.start(true);
  std::string to_game;
  ServerTelnetFilter filter(&mxp);
  filter.feed(bytes({255, 250, 24, 1}) + "abc" + will(91) + "You see a sign.",
              &to_client, &to_game);
  EXPECT_EQ(to_client, will(91) + bytes({255, 250, 24, 1}) + "abc" +
                           bytes({255, 240}) + "You see a sign.");
  mxp.fromClient(253, &to_client, &to_game);
  EXPECT_EQ(to_game, doOpt(91));
}

TEST(ServerTelnetFilter, FollowsTheGamesEcho) {
  ServerTelnetFilter filter;
  std::string to_client, to_game;
  EXPECT_FALSE(filter.gameEchoes());
  filter.feed("Password: " + will(1).substr(0, 2), &to_client, &to_game);
  EXPECT_FALSE(filter.gameEchoes()) << "the option has not come yet";
  filter.feed(will(1).substr(2), &to_client, &to_game);
  EXPECT_TRUE(filter.gameEchoes());
  filter.feed(wont(1), &to_client, &to_game);
  EXPECT_FALSE(filter.gameEchoes());
  EXPECT_EQ(to_client, "Password: " + will(1) + wont(1));
}

}  // namespace
}  // namespace didedudu
