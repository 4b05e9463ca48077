// The console's bottom stream on this system's sockets and the poll loop:
// a line before start, both ways, held back while frozen and let through
// on thaw with the drain told, the half-close, and a peer that resets.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "posix/poll_loop.h"
#include "posix/posix_socket.h"

namespace didedudu {
namespace {

struct Heard {
  std::string data;
  int drained = 0;
  std::vector<Status> ends;
  ByteStream::Callbacks callbacks() {
    ByteStream::Callbacks c;
    c.on_data = [this](std::string_view bytes) { data.append(bytes); };
    c.on_drained = [this] { ++drained; };
    c.on_end = [this](const Status& end) { ends.push_back(end); };
    return c;
  }
};

class PosixStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    a = std::make_unique<PosixStreamSocket>(fds[0], loop, "a");
    b = std::make_unique<PosixStreamSocket>(fds[1], loop, "b");
  }
  // Runs the loop until `done` holds, or for `most` at most.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds most = std::chrono::seconds(5)) {
    bool late = false;
    TimerHandle give_up = loop.startTimer(most, [&] { late = true; });
    loop.run([&] { return !late && !done(); });
    return done();
  }

  PollLoop loop;
  std::unique_ptr<PosixStreamSocket> a, b;
  Heard at_a, at_b;
};

TEST_F(PosixStreamTest, BothWaysHeldBackWhileFrozenAndEnded) {
  a->write("wait\r\n");  // quiet and blocking: goes at once
  ASSERT_TRUE(a->start(at_a.callbacks()).ok());
  ASSERT_TRUE(b->start(at_b.callbacks()).ok());
  ASSERT_TRUE(runUntil([&] { return at_b.data == "wait\r\n"; }));

  b->write("item yeti\n");
  EXPECT_EQ(at_a.data, "") << "nothing is delivered inside a call";
  ASSERT_TRUE(runUntil([&] { return at_a.data == "item yeti\n"; }));

  a->freeze();
  const int drained = at_b.drained;
  const std::string bulk(8 * ByteStream::kBacklogBound, 'x');
  b->write(bulk);
  runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(at_a.data, "item yeti\n");
  EXPECT_GT(b->backlog(), ByteStream::kBacklogBound);
  EXPECT_EQ(at_b.drained, drained);
  a->thaw();
  ASSERT_TRUE(runUntil([&] {
    return at_a.data.size() == bulk.size() + 10 && b->backlog() == 0;
  })) << at_a.data.size();
  EXPECT_GT(at_b.drained, drained);

  b->writeEof();
  ASSERT_TRUE(runUntil([&] { return !at_a.ends.empty(); }));
  EXPECT_TRUE(at_a.ends[0].ok()) << at_a.ends[0].toString();
  a->write("bye\r\n");  // a half-closed peer still reads
  ASSERT_TRUE(runUntil([&] { return at_b.data == "wait\r\nbye\r\n"; }));
}

TEST_F(PosixStreamTest, APeerThatGoesBreaksTheNextWriteFromTheLoop) {
  ASSERT_TRUE(a->start(at_a.callbacks()).ok());
  b.reset();
  ASSERT_TRUE(runUntil([&] { return !at_a.ends.empty(); }));
  EXPECT_TRUE(at_a.ends[0].ok()) << "the end of its stream first";
  EXPECT_TRUE(a->peerHasLeft());
  a->write("anyone?\r\n");
  EXPECT_EQ(at_a.ends.size(), 1u) << "not inside write()";
  ASSERT_TRUE(runUntil([&] { return at_a.ends.size() == 2; }));
  EXPECT_FALSE(at_a.ends[1].ok());
  EXPECT_NE(at_a.ends[1].systemError(), 0);
}

}  // namespace
}  // namespace didedudu
