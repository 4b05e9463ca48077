// A game that compresses, played into the relay on the fake platform: the
// same byte scripts run on Linux and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_text.h"
#include "support/deflate_text.h"
#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::bytes;
using testing::deflateText;
using testing::RelayHarness;

// In telnet 255 is IAC, 251 WILL, 252 WONT, 253 DO, 250 SB and 240 SE; option 86 is compression of
// the game's output, which starts right after the marker.
const std::string kWill86 = bytes({255, 251, 86});
const std::string kDo86 = bytes({255, 253, 86});
const std::string kMarker = bytes({255, 250, 86, 255, 240});
const std::string kText = "Welcome to the cold cave.\r\n";

// The two "gets" fields are the complete bytes each side must have received, so an extra or
// missing byte fails the script.
struct Script {
  const char* name;
  std::vector<std::string> game_writes;  // one receive each
  std::string client_sends;
  std::string client_gets;
  std::string game_gets;
  bool link_ends = false;
};

std::vector<std::string> oneBytePerWrite(const std::string& stream) {
  std::vector<std::string> writes;
  for (char c : stream) writes.emplace_back(1, c);
  return writes;
}

TEST(RelayCompressionTest, ByteScripts) {
  // The deflate stream is left unfinished here, so the bytes that script g appends are read as
  // compressed data and damage it. Script d finishes its stream, and what follows is plain text
  // again.
  const std::string stream = kWill86 + kMarker + deflateText(kText);
  const Script scripts[] = {
      {"a: offer, marker and text in one write", {stream}, "", kText, kDo86},
      {"b: marker cut between IAC SB 86 and IAC SE",
       {kWill86 + kMarker.substr(0, 3), kMarker.substr(3) + deflateText(kText)},
       "",
       kText,
       kDo86},
      {"c: the whole stream one byte per write", oneBytePerWrite(stream), "",
       kText, kDo86},
      {"d: the stream's end, then plain text in the same write",
       {kWill86 + kMarker + deflateText(kText, /*finish=*/true) +
        "plain again\r\n"},
       "",
       kText + "plain again\r\n",
       kDo86},
      {"g: a damaged byte mid-stream",
       {stream + "\x07" + "junk\r\n"},
       "",
       kText + RelayLink::kDamagedLine,
       kDo86,
       /*link_ends=*/true},
      {"l: a client's DO 85, 86 and 87",
       {"Hello.\r\n"},
       bytes({255, 253, 85, 255, 253, 86, 255, 253, 87}) + "look\r\n",
       "Hello.\r\n" + bytes({255, 252, 85, 255, 252, 86, 255, 252, 87}),
       "look\r\n"},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    RelayHarness h;
    ASSERT_TRUE(h.start());
    RelayHarness::Link link = h.connect();
    ASSERT_TRUE(link.client && link.game);
    // The game's writes go in before the client's, which is why "Hello." comes ahead of the
    // refusals in script l. The relay answers those three requests itself, and the game sees just
    // "look".
    for (const std::string& write : s.game_writes) h.gameSends(link, write);
    if (!s.client_sends.empty()) h.clientSends(link, s.client_sends);
    h.threads.runPosted();
    EXPECT_EQ(link.client->sent, s.client_gets);
    EXPECT_EQ(link.game->sent, s.game_gets);
    EXPECT_EQ(link.client->closed, s.link_ends);
  }
}

}  // namespace
}  // namespace didedudu
