// The push model every bottom stream shares (SocketStream), on the tests'
// in-memory socket: callbacks only from the loop, the queue and its
// bound, freezing, the half-close, and a callback that ends the stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_relay_platform.h"

namespace didedudu {
namespace {

using testing::FakeConnection;
using testing::FakeRelayThreads;
using testing::FakeStreamSocket;
using testing::makeFakeConnection;
using testing::SocketEvent;

constexpr std::size_t kBound = ByteStream::kBacklogBound;

// A started stream on a fresh connection, and what its callbacks heard.
struct Probe {
  // The callbacks capture this, so a Probe has to stay where it was built.
  Probe() {
    stream = std::make_unique<FakeStreamSocket>(c, &loop);
    ByteStream::Callbacks callbacks;
    callbacks.on_data = [this](std::string_view bytes) {
      data.append(bytes);
      // The hook runs after the bytes are recorded and as the last step, because it may destroy
      // the stream that is calling.
      if (on_data) on_data();
    };
    callbacks.on_drained = [this] { ++drained; };
    callbacks.on_end = [this](const Status& end) { ends.push_back(end); };
    EXPECT_TRUE(stream->start(std::move(callbacks)).ok());
    loop.runRoundEnd();
  }
  void deliver(SocketEvent event) {
    if (c->socket != nullptr) c->socket->deliver(event);
    loop.runRoundEnd();
  }

  // Declared before the stream, the loop and the connection are destroyed after it; the stream is
  // given a plain pointer to the loop.
  FakeRelayThreads loop;
  std::shared_ptr<FakeConnection> c = makeFakeConnection("127.0.0.1:1");
  std::unique_ptr<FakeStreamSocket> stream;
  std::string data;
  int drained = 0;
  std::vector<Status> ends;
  std::function<void()> on_data;
};

class SocketStreamTest : public ::testing::Test, protected Probe {};

TEST_F(SocketStreamTest, AFailedSendIsToldFromTheLoopNeverInsideWrite) {
  // The writes of a round go out together at its end, and so does the
  // drain they make.
  stream->write("say ");
  stream->write("hi\r\n");
  EXPECT_EQ(c->sent, "");
  EXPECT_EQ(drained, 0);
  loop.runRoundEnd();
  EXPECT_EQ(c->sent, "say hi\r\n");
  EXPECT_EQ(drained, 1);
  // The error is set after a good round, so the next send fails. Its number has to come back
  // unchanged in the end status.
  c->send_error = 104;
  stream->write("look\r\n");
  EXPECT_TRUE(ends.empty()) << "write() never fails at the call";
  loop.runRoundEnd();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].systemError(), 104);
  stream->write("more");  // dropped, quietly
  loop.runRoundEnd();
  EXPECT_EQ(ends.size(), 1u) << "nothing follows an error";
  EXPECT_EQ(stream->backlog(), 0u);
}

TEST_F(SocketStreamTest, AFrozenStreamReadsNothingUntilThawed) {
  stream->freeze();
  EXPECT_FALSE(c->read_interest);
  c->incoming.push_back("held back");
  const int calls = c->receive_calls;
  // The event is forced although read interest is off, to show that the freeze itself holds back
  // the receive.
  deliver(SocketEvent::kReadable);
  EXPECT_EQ(data, "");
  EXPECT_EQ(c->receive_calls, calls) << "the bytes stay in the connection";
  stream->thaw();
  EXPECT_EQ(data, "") << "not inside thaw()";
  // No new readable event is delivered here: thawing alone has to schedule the read of what
  // waited.
  loop.runRoundEnd();
  EXPECT_EQ(data, "held back");
  EXPECT_TRUE(c->read_interest);
}

TEST(SocketStreamBacklogTest, TheBacklogIsReportedAndItsDrainToldOnce) {
  struct Case {
    const char* name;
    std::size_t written;
    std::size_t window;  // what the connection then takes
    std::size_t backlog_after;
    int drained;
  };
  // A drain is told when the queue ends below the bound, even if it was never above it. Writing 2
  // * kBound against a window of kBound + 1 leaves kBound - 1, so one drain; a window of 10 leaves
  // 2 * kBound - 10, so none.
  const Case cases[] = {
      {"below the bound, emptied", 100, 1000, 0, 1},
      {"past the bound, emptied", 2 * kBound, static_cast<std::size_t>(-1), 0,
       1},
      {"past the bound, left just below it", 2 * kBound, kBound + 1,
       kBound - 1, 1},
      {"past the bound, still over it", 2 * kBound, 10, 2 * kBound - 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Probe p;
    p.c->send_window = 0;
    p.stream->write(std::string(k.written, 'x'));
    p.loop.runRoundEnd();
    EXPECT_EQ(p.stream->backlog(), k.written);
    EXPECT_TRUE(p.c->write_interest);
    EXPECT_EQ(p.drained, 0);
    p.c->send_window = k.window;
    p.deliver(SocketEvent::kWritable);
    EXPECT_EQ(p.stream->backlog(), k.backlog_after);
    EXPECT_EQ(p.drained, k.drained);
    // Write interest follows the queue, not the drain: in the third case the drain is told while
    // kBound - 1 bytes still need a writable event.
    EXPECT_EQ(p.c->write_interest, k.backlog_after > 0);
  }
}

TEST_F(SocketStreamTest, TheHalfCloseWaitsForTheQueueAndStopsWrites) {
  // The first send takes abc and leaves def queued. Shutting the sending side now would lose def,
  // hence send_shut stays false until the queue is empty.
  c->send_window = 3;
  stream->write("abcdef");
  stream->writeEof();
  loop.runRoundEnd();
  EXPECT_EQ(c->sent, "abc");
  EXPECT_FALSE(c->send_shut);
  c->send_window = static_cast<std::size_t>(-1);
  deliver(SocketEvent::kWritable);
  EXPECT_EQ(c->sent, "abcdef");
  EXPECT_TRUE(c->send_shut);
  stream->write("late");
  loop.runRoundEnd();
  EXPECT_EQ(c->sent, "abcdef");
  // Reading goes on after our own half-close, to the peer's end.
  c->incoming.push_back("bye");
  c->end_of_stream = true;
  deliver(SocketEvent::kReadable);
  EXPECT_EQ(data, "bye");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].ok());
}

TEST_F(SocketStreamTest, ACallbackMayDestroyTheStream) {
  // The stream goes away inside the first on_data, so the reading must stop there: two is not
  // delivered and the end of stream is not told.
  on_data = [this] { stream.reset(); };
  c->incoming.push_back("one");
  c->incoming.push_back("two");
  c->end_of_stream = true;
  deliver(SocketEvent::kReadable);
  EXPECT_EQ(data, "one");
  EXPECT_TRUE(c->closed);
  EXPECT_TRUE(ends.empty());
}

TEST(SocketStreamQuietTest, BeforeStartAWriteGoesAtOnceAndNothingIsRead) {
  FakeRelayThreads loop;
  auto c = makeFakeConnection("127.0.0.1:1");
  FakeStreamSocket stream(c, &loop);
  c->incoming.push_back("typed early");
  stream.write("please wait\r\n");
  EXPECT_EQ(c->sent, "please wait\r\n");
  // Before start() there are no callbacks to hand bytes to, so the event causes no receive and the
  // text stays in the connection.
  stream.deliver(SocketEvent::kReadable);
  loop.runRoundEnd();
  EXPECT_EQ(c->receive_calls, 0);
  EXPECT_FALSE(c->started);
}

}  // namespace
}  // namespace didedudu
