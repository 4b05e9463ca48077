// Opening the listening socket (src/netbase), on this system's sockets:
// names, addresses of other machines, and a port in use, each with what it
// tells.
#include "netbase/listen_socket.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "netbase/socket_addresses.h"

namespace didedudu {
namespace {

std::uint16_t boundPort(SocketHandle s) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string text =
      socketAddressText(reinterpret_cast<sockaddr*>(&address), length);
  return static_cast<std::uint16_t>(
      std::stoi(text.substr(text.rfind(':') + 1)));
}

struct RefusedCase {
  const char* name;
  const char* address;
  ListenStep step;
  const char* cause_begins;
};

class ListenSocketRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ListenSocketRefusedTest, SaysWhatIsWrongAndNotThePort) {
  const ListenSocket opened = openListenSocket(GetParam().address, 0);
  EXPECT_EQ(opened.socket, kNoSocketHandle);
  EXPECT_EQ(opened.failed_step, GetParam().step);
  EXPECT_EQ(opened.cause.rfind(GetParam().cause_begins, 0), 0u) << opened.cause;
  EXPECT_FALSE(opened.port_in_use);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ListenSocketRefusedTest,
    ::testing::Values(
        RefusedCase{"OtherMachine", "192.0.2.1", ListenStep::kAddress,
                    "192.0.2.1 is not an address of this machine"},
        RefusedCase{"NoSuchName", "no-such-host.invalid", ListenStep::kAddress,
                    "cannot look up no-such-host.invalid"},
        RefusedCase{"Empty", "", ListenStep::kAddress, "no address set"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListenSocketTest, ANameOfThisMachineListens) {
  const ListenSocket opened = openListenSocket("localhost", 0);
  ASSERT_NE(opened.socket, kNoSocketHandle) << opened.cause;
  closeSocketHandle(opened.socket);
}

TEST(ListenSocketTest, APortInUseSaysSo) {
  const ListenSocket first = openListenSocket("127.0.0.1", 0);
  ASSERT_NE(first.socket, kNoSocketHandle) << first.cause;
  const std::uint16_t port = boundPort(first.socket);
  const ListenSocket second = openListenSocket("127.0.0.1", port);
  EXPECT_EQ(second.socket, kNoSocketHandle);
  EXPECT_EQ(second.failed_step, ListenStep::kBind);
  EXPECT_TRUE(second.port_in_use);
  EXPECT_EQ(second.cause.rfind("127.0.0.1:" + std::to_string(port) + ": ", 0),
            0u)
      << second.cause;
  closeSocketHandle(first.socket);
}

}  // namespace
}  // namespace didedudu
