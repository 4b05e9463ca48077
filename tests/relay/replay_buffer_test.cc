// The buffer of what the game sent while no client was linked: the newest
// text in whole lines, the count of what was dropped, bounded memory.
#include "relay/replay_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace didedudu {
namespace {

TEST(ReplayBufferTest, CountsLinesAndPrompt) {
  ReplayBuffer buffer(100);
  EXPECT_EQ(buffer.lines(), 0u);
  buffer.append("one\r\ntwo\r\n");
  EXPECT_EQ(buffer.lines(), 2u);
  buffer.append("hp 10> \xff\xf9");  // a prompt and its GA
  EXPECT_EQ(buffer.lines(), 3u);
  EXPECT_EQ(buffer.text(), "one\r\ntwo\r\nhp 10> \xff\xf9");
  EXPECT_EQ(buffer.droppedLines(), 0u);
}

// Older text goes a whole line at a time; what stays is the newest text,
// exactly, from the start of a line.
TEST(ReplayBufferTest, DropsWholeOldLines) {
  ReplayBuffer buffer(20);
  buffer.append("aaaaaaaa\nbbbbbbbb\n");  // 18 bytes
  buffer.append("cccc\n");                // 23: the a line goes
  EXPECT_EQ(buffer.text(), "bbbbbbbb\ncccc\n");
  EXPECT_EQ(buffer.droppedLines(), 1u);
  buffer.append("ddddddddddddddd");  // 29: b goes, d is unfinished
  EXPECT_EQ(buffer.text(), "cccc\nddddddddddddddd");
  EXPECT_EQ(buffer.droppedLines(), 2u);
  EXPECT_EQ(buffer.lines(), 2u);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.droppedLines(), 0u);
}

// A line longer than the limit keeps its end, and counts as dropped once.
TEST(ReplayBufferTest, OverlongLineLosesItsBeginning) {
  ReplayBuffer buffer(10);
  buffer.append("x\n");
  buffer.append(std::string(25, 'y'));
  EXPECT_EQ(buffer.text(), std::string(10, 'y'));
  buffer.append("y\nz\n");
  EXPECT_EQ(buffer.droppedLines(), 2u);  // x, and the cut y line
  EXPECT_EQ(buffer.text(), "z\n");  // the cut line went whole when it ended
}

// 20 MiB of game text in receive-sized chunks: the buffer never holds more
// than its limit, its memory stays bounded, and it ends with the newest
// lines, every earlier line counted as dropped.
TEST(ReplayBufferTest, BoundedUnderTwentyMegabytes) {
  ReplayBuffer buffer;
  std::string stream;
  std::size_t appended_lines = 0;
  std::size_t chunk_lines = 0;
  std::string chunk;
  std::size_t max_capacity = 0;
  for (std::size_t n = 0; stream.size() < 20u << 20; ++n) {
    std::string line =
        "line " + std::to_string(n) + std::string(n % 97, '.') + "\r\n";
    chunk += line;
    ++chunk_lines;
    if (chunk.size() >= 4096) {
      buffer.append(chunk);
      appended_lines += chunk_lines;
      chunk_lines = 0;
      stream += chunk;
      chunk.clear();
      ASSERT_LE(buffer.size(), ReplayBuffer::kDefaultLimit);
      max_capacity = std::max(max_capacity, buffer.capacity());
    }
  }
  EXPECT_LE(max_capacity, 4 * ReplayBuffer::kDefaultLimit);
  const std::string_view kept = buffer.text();
  EXPECT_GT(kept.size(), ReplayBuffer::kDefaultLimit - 4096);
  EXPECT_EQ(stream.substr(stream.size() - kept.size()), kept);
  EXPECT_EQ(stream[stream.size() - kept.size() - 1], '\n');
  EXPECT_EQ(buffer.droppedLines() + buffer.lines(), appended_lines);
}

}  // namespace
}  // namespace didedudu
