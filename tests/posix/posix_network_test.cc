// The Linux driver's game connect: connected, refused, abandoned, and an
// address it cannot use, through the poll loop as the relay drives it.
#include "posix/posix_network.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "relay/listener.h"

namespace didedudu {
namespace {

using Connected = Expected<std::unique_ptr<ByteStream>>;

class PosixNetworkTest : public ::testing::Test {
 protected:
  // A listener on a free loopback port; its port in `port`.
  std::shared_ptr<Listener> listen(std::uint16_t* port) {
    Expected<std::shared_ptr<Listener>> opened =
        network_.openListener("127.0.0.1", 0);
    EXPECT_TRUE(opened.ok()) << opened.status().toString();
    // EXPECT does not end the test, so a failure goes on as null and the callers assert on it.
    if (!opened.ok()) return nullptr;
    const std::string name = (*opened)->localName();
    *port =
        static_cast<std::uint16_t>(std::stoi(name.substr(name.rfind(':') + 1)));
    return *opened;
  }
  PeerAddress address(std::uint16_t port) {
    Expected<PeerAddresses> found =
        network_.resolver()("127.0.0.1", std::to_string(port));
    EXPECT_TRUE(found.ok() && !found->empty());
    return found.ok() && !found->empty() ? (*found)[0] : PeerAddress{};
  }
  // Connects to `port` and runs the loop until the connect has ended.
  Connected connectTo(std::uint16_t port) {
    std::optional<Connected> result;
    // `pending` must stay alive while the loop runs, since dropping it abandons the connect. A
    // start that fails returns its status without running the loop.
    Expected<std::unique_ptr<PendingConnect>> pending = network_.startConnect(
        address(port), [&](Connected done) { result = std::move(done); });
    if (!pending.ok()) return pending.status();
    runUntil([&] { return result.has_value(); });
    if (!result) return Status(Status::Code::kTimedOut, "no answer");
    return std::move(*result);
  }
  void runUntil(const std::function<bool()>& done) {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    TimerHandle tick;  // wakes the loop to ask `done` now and then
    // The timer starts itself again every 10 ms, so the loop keeps waking and the five-second
    // limit holds even when nothing happens on a socket.
    std::function<void()> again = [&] {
      tick = loop_.startTimer(std::chrono::milliseconds(10), again);
    };
    again();
    loop_.run(
        [&] { return !done() && std::chrono::steady_clock::now() < give_up; });
  }

  // Declared before network_, which is built on it: members are made in this order and destroyed
  // in reverse.
  PollLoop loop_;
  PosixNetwork network_{loop_};
};

TEST_F(PosixNetworkTest, ConnectsAndHandsOnABlockingStream) {
  std::uint16_t port = 0;
  std::shared_ptr<Listener> listener = listen(&port);
  ASSERT_TRUE(listener);
  // The test accepts nothing itself; the kernel completes the handshake for a listening socket.
  Connected connected = connectTo(port);
  ASSERT_TRUE(connected.ok()) << connected.status().toString();
  ASSERT_TRUE(*connected);
  EXPECT_EQ((*connected)->peerName(), "127.0.0.1:" + std::to_string(port));
}

TEST_F(PosixNetworkTest, ARefusedConnectSaysWhy) {
  std::uint16_t port = 0;
  {
    std::shared_ptr<Listener> listener = listen(&port);
    ASSERT_TRUE(listener);
    // Opening and closing a listener yields a port that was free a moment ago, so the connect
    // should meet nobody.
    listener->close();
  }
  Connected refused = connectTo(port);
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(refused.status().is(Status::Code::kRefused));
  EXPECT_EQ(refused.status().systemError(), ECONNREFUSED);
  EXPECT_EQ(refused.status().message(), "Connection refused");
}

TEST_F(PosixNetworkTest, AnAbandonedConnectNeverCallsBack) {
  std::uint16_t port = 0;
  std::shared_ptr<Listener> listener = listen(&port);
  ASSERT_TRUE(listener);
  bool called = false;
  Expected<std::unique_ptr<PendingConnect>> pending =
      network_.startConnect(address(port), [&](Connected) { called = true; });
  ASSERT_TRUE(pending.ok()) << pending.status().toString();
  // The arrow reaches the unique_ptr inside the Expected, so this destroys the pending connect.
  pending->reset();
  bool waited = false;
  // The loop has to run on for a while: a loopback connect ends well within 100 ms, so a callback
  // still due would show.
  TimerHandle wait =
      loop_.startTimer(std::chrono::milliseconds(100), [&] { waited = true; });
  runUntil([&] { return waited; });
  EXPECT_FALSE(called);
}

TEST_F(PosixNetworkTest, AnAddressOfNoFamilyFailsAtOnce) {
  PeerAddress bad;
  // Three zero bytes are too short for a socket address and name no family. The error must come
  // back from startConnect itself, not through the callback.
  bad.sockaddr.assign(3, 0);
  bool called = false;
  Expected<std::unique_ptr<PendingConnect>> pending =
      network_.startConnect(bad, [&](Connected) { called = true; });
  EXPECT_FALSE(pending.ok());
  EXPECT_EQ(pending.status().systemError(), EINVAL);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace didedudu
