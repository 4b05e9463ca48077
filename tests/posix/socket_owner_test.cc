// Finding the local user at the other end of a loopback connection: the
// rows of the kernel's table, and a real connection of this process.
#include "posix/socket_owner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "posix/poll_loop.h"
#include "posix/posix_socket.h"

namespace didedudu {
namespace {

constexpr char kTable[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
    "retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:0FA0 00000000:0000 0A 00000000:00000000 00:00000000 "
    "00000000  1000        0 100 1 0 100 0 0 10 0\n"
    "   1: 0100007F:0FA0 0100007F:C350 01 00000000:00000000 00:00000000 "
    "00000000  1000        0 101 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:C350 0100007F:0FA0 01 00000000:00000000 00:00000000 "
    "00000000  1001        0 102 1 0 20 4 30 10 -1\n";

TEST(SocketOwnerTest, FindsTheRowOfThePeer) {
  // The peer's socket is the one whose local address is our remote one.
  EXPECT_EQ(findSocketOwner(kTable, "0100007F:C350", "0100007F:0FA0"), 1001u);
  EXPECT_EQ(findSocketOwner(kTable, "0100007f:0fa0", "0100007F:C350"), 1000u);
  EXPECT_EQ(findSocketOwner(kTable, "0100007F:C351", "0100007F:0FA0"),
            std::nullopt);
  EXPECT_EQ(findSocketOwner("", "0100007F:C350", "0100007F:0FA0"),
            std::nullopt);
}

// Both ends in this process: the peer's owner is our own uid, over IPv4
// and (where the machine has it) IPv6.
TEST(SocketOwnerTest, RealLoopbackPeerIsThisUser) {
  for (int family : {AF_INET, AF_INET6}) {
    const int listener = ::socket(family, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_storage address{};
    socklen_t length;
    if (family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&address);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *in;
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      length = sizeof *in6;
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      ::close(listener);
      continue;  // no IPv6 here
    }
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length),
        0);
    const int client = ::socket(family, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), length),
              0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(peerSocketOwner(accepted), std::to_string(::getuid()))
        << "family " << family;
    ::close(accepted);
    ::close(client);
    ::close(listener);
  }
}

// The game socket of a kept link probes an idle peer: after 60 s, every
// 15 s, 4 times.
TEST(SocketOwnerTest, KeepAliveSettings) {
  int fds[2];
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length),
      0);
  fds[0] = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(fds[0], reinterpret_cast<sockaddr*>(&address), length),
            0);
  fds[1] = ::accept(listener, nullptr, nullptr);
  PollLoop loop;
  PosixStreamSocket socket(fds[0], loop, "game");
  socket.enableKeepAlive();
  auto option = [&](int level, int name) {
    int value = 0;
    socklen_t size = sizeof value;
    ::getsockopt(fds[0], level, name, &value, &size);
    return value;
  };
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 60);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 15);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 4);
  EXPECT_EQ(socket.peerUser(), std::to_string(::getuid()));
  ::close(fds[1]);
  ::close(listener);
}

}  // namespace
}  // namespace didedudu
