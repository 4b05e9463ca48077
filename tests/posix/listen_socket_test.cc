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
  Status::Code code;
  const char* cause_begins;
};

class ListenSocketRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ListenSocketRefusedTest, SaysWhatIsWrongAndNotThePort) {
  const Expected<SocketHandle> opened = openListenSocket(GetParam().address, 0);
  const std::string& cause = opened.status().message();
  EXPECT_FALSE(opened.ok());
  EXPECT_EQ(opened.status().code(), GetParam().code);
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test
  // and the rest of the message is left open.
  EXPECT_EQ(cause.rfind(GetParam().cause_begins, 0), 0u) << cause;
  EXPECT_FALSE(opened.status().is(Status::Code::kInUse));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ListenSocketRefusedTest,
    ::testing::Values(
        RefusedCase{"OtherMachine", "192.0.2.1", Status::Code::kInvalidArgument,
                    "192.0.2.1 is not an address of this machine"},
        RefusedCase{"NoSuchName", "no-such-host.invalid", Status::Code::kInvalidArgument,
                    "cannot look up no-such-host.invalid"},
        RefusedCase{"Empty", "", Status::Code::kInvalidArgument, "no address set"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListenSocketTest, ANameOfThisMachineListens) {
  const Expected<SocketHandle> opened = openListenSocket("localhost", 0);
  ASSERT_TRUE(opened.ok()) << opened.status().toString();
  closeSocketHandle(*opened);
}

TEST(ListenSocketTest, APortInUseSaysSo) {
  const Expected<SocketHandle> first = openListenSocket("127.0.0.1", 0);
  ASSERT_TRUE(first.ok()) << first.status().toString();
  const std::uint16_t port = boundPort(*first);
  // The first socket must still be open here, since it is what keeps the port taken.
  const Expected<SocketHandle> second = openListenSocket("127.0.0.1", port);
  const std::string& cause = second.status().message();
  EXPECT_FALSE(second.ok());
  EXPECT_TRUE(second.status().is(Status::Code::kInUse));
  EXPECT_EQ(cause.rfind("127.0.0.1:" + std::to_string(port) + ": ", 0), 0u)
      << cause;
  // Only the first handle is closed, as the second opening is expected to yield none.
  closeSocketHandle(*first);
}

}  // namespace
}  // namespace didedudu
