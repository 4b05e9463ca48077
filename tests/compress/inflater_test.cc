// zlib's inflate as the game's text needs it: any header kind, any cut of
// the input, output in bounded steps, the end and damage told.
#include "compress/inflater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/deflate_text.h"

namespace didedudu {
namespace {

using testing::DeflateHeader;
using testing::deflatePieces;
using testing::deflateText;

// Inflates `stream` fed in pieces of `cut` bytes, with `room` bytes of
// output per call; the text, and the last result.
struct InflateRun {
  std::string text;
  Inflater::Result last = Inflater::Result::kNeedInput;
  std::size_t most_written = 0;
  std::string rest;  // input left at the end of the stream
};
InflateRun inflateAll(const std::string& stream, std::size_t cut,
                      std::size_t room) {
  Inflater inflater;
  inflater.start();
  InflateRun run;
  std::vector<char> out(room);
  for (std::size_t at = 0; at < stream.size(); at += cut) {
    std::string_view input(stream.data() + at,
                           std::min(cut, stream.size() - at));
    for (;;) {
      std::size_t written = 0;
      run.last = inflater.inflate(&input, out.data(), room, &written);
      run.text.append(out.data(), written);
      run.most_written = std::max(run.most_written, written);
      if (run.last == Inflater::Result::kRoomFull) continue;
      if (run.last == Inflater::Result::kNeedInput && input.empty()) break;
      if (run.last == Inflater::Result::kEnd) {
        run.rest = std::string(input) + stream.substr(at + cut);
        return run;
      }
      if (run.last == Inflater::Result::kDamaged) return run;
    }
  }
  return run;
}

TEST(InflaterTest, EveryHeaderKindAndCut) {
  const std::string text =
      "You are standing in a small clearing.\r\nA yeti is here.\r\n";
  struct Case {
    const char* name;
    DeflateHeader header;
  };
  const Case cases[] = {{"zlib", DeflateHeader::kZlib},
                        {"gzip", DeflateHeader::kGzip},
                        {"raw deflate", DeflateHeader::kRaw}};
  for (const Case& c : cases) {
    const std::string stream = deflateText(text, /*finish=*/true, c.header);
    for (std::size_t cut : {stream.size(), std::size_t{1}, std::size_t{3}}) {
      InflateRun run = inflateAll(stream + "after", cut, 4096);
      EXPECT_EQ(run.text, text) << c.name << ", cut " << cut;
      EXPECT_EQ(run.last, Inflater::Result::kEnd) << c.name << ", cut " << cut;
      EXPECT_EQ(run.rest, "after") << c.name << ", cut " << cut;
    }
  }
}

// A stream that inflates forty-fold, read through a small room: every
// call writes at most the room, and the text comes whole.
TEST(InflaterTest, OutputIsBoundedByTheRoom) {
  std::string text;
  while (text.size() < 400000) text += "The yeti hits you hard.\r\n";
  const std::string stream = deflateText(text);
  ASSERT_LT(stream.size() * 40, text.size());
  InflateRun run = inflateAll(stream, stream.size(), 512);
  EXPECT_EQ(run.text, text);
  EXPECT_LE(run.most_written, 512u);
  EXPECT_EQ(run.last, Inflater::Result::kNeedInput) << "the stream stays open";
}

TEST(InflaterTest, DamageIsTold) {
  // After a sync flush the next block starts on a byte: 0x07 is a final
  // block of the reserved type 3.
  const std::string bad_block = deflateText("one\r\n") + "\x07" + "junk";
  // A zlib header (0x78) asking for a preset dictionary (FDICT).
  const std::string dictionary("\x78\xbb\x00\x00\x00\x01", 6);
  struct Case {
    const char* name;
    std::string stream;
    std::string text;
  };
  const Case cases[] = {
      {"an invalid block type", bad_block, "one\r\n"},
      {"a preset dictionary", dictionary, ""},
      {"a bad gzip header", std::string("\x1f\x8b\x09\x00", 4), ""},
  };
  for (const Case& c : cases) {
    InflateRun run = inflateAll(c.stream, c.stream.size(), 4096);
    EXPECT_EQ(run.last, Inflater::Result::kDamaged) << c.name;
    EXPECT_EQ(run.text.substr(0, c.text.size()), c.text) << c.name;
  }
  Inflater inflater;
  inflater.start();
  std::string_view input(bad_block);
  char out[64];
  std::size_t written = 0;
  while (inflater.inflate(&input, out, sizeof out, &written) !=
         Inflater::Result::kDamaged) {
  }
  EXPECT_FALSE(inflater.error().empty());
  EXPECT_EQ(inflater.inflate(&input, out, sizeof out, &written),
            Inflater::Result::kDamaged)
      << "stays dead";
  EXPECT_EQ(written, 0u);
}

// A new stream after the end of one, on the same inflater, with another
// header kind.
TEST(InflaterTest, StartsAgainAfterTheEnd) {
  Inflater inflater;
  char out[256];
  std::size_t written = 0;
  std::string_view first_input;
  EXPECT_EQ(inflater.inflate(&first_input, out, sizeof out, &written),
            Inflater::Result::kEnd)
      << "nothing before start()";
  std::string text;
  for (DeflateHeader header : {DeflateHeader::kZlib, DeflateHeader::kRaw}) {
    const std::string stream = deflateText("again\r\n", true, header);
    std::string_view input(stream);
    inflater.start();
    Inflater::Result r;
    do {
      r = inflater.inflate(&input, out, sizeof out, &written);
      text.append(out, written);
    } while (r == Inflater::Result::kRoomFull);
    EXPECT_EQ(r, Inflater::Result::kEnd);
    EXPECT_TRUE(input.empty());
  }
  EXPECT_EQ(text, "again\r\nagain\r\n");
}

}  // namespace
}  // namespace didedudu
