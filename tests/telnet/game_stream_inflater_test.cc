// The game's stream made plain: markers found however the stream is cut,
// each compressed part inflated in bounded steps, its end and damage told.
#include "telnet/game_stream_inflater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_text.h"
#include "support/deflate_text.h"

namespace didedudu {
namespace {

using testing::bytes;
using testing::DeflateHeader;
using testing::deflatePieces;
using testing::deflateText;

const std::string kWill86 = bytes({255, 251, 86});
const std::string kMarker = bytes({255, 250, 86, 255, 240});
// Closes with 251 240 (WILL SE) where kMarker has 255 240 (IAC SE), so a search for IAC SE alone
// would run past it.
const std::string kOldMarker = bytes({255, 250, 85, 251, 240});

struct Plain {
  std::string text;
  std::vector<GameStreamInflater::Event> events;  // all but kNone
  std::size_t most_per_step = 0;
};

// Feeds the chunks one at a time and drains each before the next, gathering text and events over
// all steps. It stops at the first damage, so chunks after that are not taken.
Plain makePlain(const std::vector<std::string>& chunks, std::size_t max) {
  GameStreamInflater inflater;
  Plain plain;
  for (const std::string& chunk : chunks) {
    EXPECT_FALSE(inflater.holdsInput());
    inflater.take(chunk);
    while (inflater.holdsInput()) {
      // Fresh for each step, so its size is what that one call produced.
      std::string out;
      const auto event = inflater.produce(&out, max);
      plain.text += out;
      plain.most_per_step = std::max(plain.most_per_step, out.size());
      if (event != GameStreamInflater::Event::kNone)
        plain.events.push_back(event);
      if (event == GameStreamInflater::Event::kDamaged) return plain;
    }
  }
  return plain;
}

// Whole, byte by byte, and in two at every position.
std::vector<std::vector<std::string>> chunkings(const std::string& stream) {
  std::vector<std::vector<std::string>> all{{stream}};
  std::vector<std::string> single;
  for (char c : stream) single.emplace_back(1, c);
  all.push_back(single);
  // The cut runs from 1 to size - 1, so neither half is empty; a stream of 5 bytes gives 4 such
  // pairs and 6 chunkings in all.
  for (std::size_t cut = 1; cut < stream.size(); ++cut)
    all.push_back({stream.substr(0, cut), stream.substr(cut)});
  return all;
}

TEST(GameStreamInflaterTest, SamePlainStreamForEveryChunking) {
  using E = GameStreamInflater::Event;
  struct Case {
    const char* name;
    std::string wire;
    std::string plain;
    std::vector<E> events;
  };
  // Compressed along with the text around it, this marker appears only after inflating and must
  // not start a second stream.
  const std::string inner = "The second " + kMarker + " is text.\r\n";
  const Case cases[] = {
      {"plain text passes", "Hello\r\n" + kWill86, "Hello\r\n" + kWill86, {}},
      {"offer, marker and text in one",
       "hi" + kWill86 + kMarker + deflateText("A yeti.\r\n"),
       "hi" + kWill86 + kMarker + "A yeti.\r\n",
       {E::kStarted}},
      {"the end, then plain text, then a new stream",
       kMarker + deflateText("one\r\n", true) + "two\r\n" + kMarker +
           deflateText("three\r\n", false, DeflateHeader::kRaw),
       kMarker + "one\r\ntwo\r\n" + kMarker + "three\r\n",
       {E::kStarted, E::kEnded, E::kStarted}},
      {"a marker inside a stream is text",
       kMarker + deflateText(inner),
       kMarker + inner,
       {E::kStarted}},
      {"the old protocol's marker",
       kOldMarker + deflateText("old\r\n"),
       kOldMarker + "old\r\n",
       {E::kStarted}},
      {"another subnegotiation starts nothing",
       bytes({255, 250, 24, 1, 255, 240}) + "x",
       bytes({255, 250, 24, 1, 255, 240}) + "x",
       {}},
  };
  for (const Case& c : cases) {
    for (const auto& chunks : chunkings(c.wire)) {
      Plain plain = makePlain(chunks, 4096);
      EXPECT_EQ(plain.text, c.plain) << c.name << ", " << chunks.size();
      EXPECT_EQ(plain.events, c.events) << c.name << ", " << chunks.size();
    }
  }
}

// One receive that inflates forty-fold comes out in steps of at most the
// bound asked for.
TEST(GameStreamInflaterTest, EachStepIsBounded) {
  std::vector<std::string> lines;
  std::string text;
  // At 25 bytes a line this makes 500,000 bytes, so at 1024 a step the text needs at least 489
  // steps.
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("The yeti hits you hard.\r\n");
    text += lines.back();
  }
  const std::string compressed = deflatePieces(lines);
  const std::string wire = kMarker + compressed;
  Plain plain = makePlain({wire}, 1024);
  EXPECT_EQ(plain.text, kMarker + text);
  EXPECT_LE(plain.most_per_step, 1024u);

  // makePlain keeps its inflater to itself, so the counters need a second run. Here `out` grows
  // over the calls, so the bound has to apply to what one call adds, not to the string's whole
  // length.
  GameStreamInflater counted;
  counted.take(wire);
  std::string out;
  while (counted.holdsInput()) counted.produce(&out, 1024);
  // The marker counts on both sides, as it is passed on as text.
  EXPECT_EQ(counted.wireBytes(), wire.size());
  EXPECT_EQ(counted.textBytes(), kMarker.size() + text.size());
}

// Whole lines before the damage arrive; of the step that meets it, what
// follows its last line end does not.
TEST(GameStreamInflaterTest, DamageEndsTheStream) {
  // Inside one literal the escape would run on into "after", since a and f are hex digits, hence
  // the separate strings. At the start of a deflate block, 0x07 gives the reserved block type 3,
  // which cannot be inflated.
  const std::string wire =
      kMarker + deflateText("before\r\n") + "\x07" + "after\r\n";
  for (const auto& chunks : chunkings(wire)) {
    Plain plain = makePlain(chunks, 4096);
    EXPECT_EQ(plain.text, kMarker + "before\r\n") << chunks.size();
    ASSERT_FALSE(plain.events.empty());
    EXPECT_EQ(plain.events.back(), GameStreamInflater::Event::kDamaged);
  }
  GameStreamInflater inflater;
  inflater.take(kMarker + deflateText("whole\r\nhalf a li") + "\x07");
  std::string out;
  // `out` is not cleared between steps, so it holds all that was delivered up to the damage; "half
  // a li" has no line end and is left out.
  while (inflater.produce(&out, 4096) != GameStreamInflater::Event::kDamaged) {
  }
  EXPECT_EQ(out, kMarker + "whole\r\n");
  EXPECT_FALSE(inflater.damage().empty());
  EXPECT_FALSE(inflater.holdsInput());
  // The damage lasts: asking again, with no input held, reports it once more.
  EXPECT_EQ(inflater.produce(&out, 4096), GameStreamInflater::Event::kDamaged);
}

}  // namespace
}  // namespace didedudu
