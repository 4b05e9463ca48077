// The Winsock driver against the real (wine) socket stack: listener,
// look-up, connect, and the streams pushed through window messages.
// Accepts and connects complete through the window, as on the tray's loop.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "win32/window_messages.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_network.h"
#include "win32/winsock_stream_socket.h"

namespace didedudu {
namespace {

// A message-only window that hands readiness to the network, as the
// tray's window does.
class EventWindow {
 public:
  explicit EventWindow(WinsockNetwork& network) : network_(network) {
    WNDCLASSA c{};
    c.lpfnWndProc = &EventWindow::proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "didedudu socket test";
    RegisterClassA(&c);
    window_ = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, c.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~EventWindow() { DestroyWindow(window_); }
  HWND handle() const { return window_; }

  // Dispatches messages until `done` holds or 5 s have passed.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      Sleep(10);
    }
    return true;
  }
  // Handles every message queued before this call.
  void pumpQueued() {
    marker_seen_ = false;
    PostMessageA(window_, WM_APP, 0, 0);
    pumpUntil([this] { return marker_seen_; });
  }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self =
        reinterpret_cast<EventWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && m == WM_APP) {
      self->marker_seen_ = true;
      return 0;
    }
    if (self && m == WM_SOCKET_READY) {
      self->network_.onSocketReady(wp, lp);
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  WinsockNetwork& network_;
  HWND window_;
  bool marker_seen_ = false;
};

using Connected = Expected<std::unique_ptr<ByteStream>>;
using Opened = Expected<std::shared_ptr<Listener>>;

class WinsockDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    network_.setEventWindow(window_.handle());
  }
  void TearDown() override { WSACleanup(); }

  // A listener on a port of the system's choice, and that port.
  std::shared_ptr<Listener> listen(std::uint16_t* port) {
    Expected<std::shared_ptr<Listener>> r =
        network_.openListener("127.0.0.1", 0);
    EXPECT_TRUE(r.ok()) << r.status().toString();
    if (!r.ok()) return nullptr;
    const std::string name = (*r)->localName();
    *port =
        static_cast<std::uint16_t>(std::stoi(name.substr(name.rfind(':') + 1)));
    return *r;
  }
  // Starts a connect through the driver, as the relay does, and pumps the
  // window until it is done.
  Connected connectTo(std::uint16_t port) {
    Expected<PeerAddresses> found =
        network_.resolver()("127.0.0.1", std::to_string(port));
    EXPECT_TRUE(found.ok()) << found.status().toString();
    if (!found.ok()) return found.status();
    std::optional<Connected> done;
    auto pending = network_.startConnect(
        (*found)[0], [&](Connected result) { done = std::move(result); });
    if (!pending.ok()) return pending.status();
    EXPECT_TRUE(window_.pumpUntil([&] { return done.has_value(); }));
    return done ? std::move(*done) : Connected(nullptr);
  }
  std::unique_ptr<ByteStream> dial(std::uint16_t port) {
    Connected c = connectTo(port);
    EXPECT_TRUE(c.ok() && *c) << c.status().toString();
    return std::move(*c);
  }
  // A connected pair: the client as accepted, and the end that dialled.
  std::pair<std::unique_ptr<ByteStream>, std::unique_ptr<ByteStream>> pair(
      Listener& listener, std::uint16_t port) {
    Connected accepted(nullptr);
    listener.startAccepting([&] {
      if (!*accepted) accepted = listener.accept();
    });
    auto dialled = dial(port);
    EXPECT_TRUE(window_.pumpUntil([&] { return *accepted != nullptr; }))
        << accepted.status().toString();
    listener.stopAccepting();
    return {std::move(*accepted), std::move(dialled)};
  }

  WinsockNetwork network_;
  EventWindow window_{network_};
};

TEST_F(WinsockDriverTest, AcceptAndConnect) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  EXPECT_EQ(listener->localName(), "127.0.0.1:" + std::to_string(port));
  // Nothing waits: accept returns at once, without a failure.
  Connected none = listener->accept();
  EXPECT_FALSE(*none);
  EXPECT_TRUE(none.ok()) << none.status().toString();
  auto [accepted, client] = pair(*listener, port);
  ASSERT_TRUE(accepted);
  ASSERT_TRUE(client);
  EXPECT_NE(accepted->id(), client->id());
  EXPECT_EQ(client->peerName(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(accepted->peerName().rfind("127.0.0.1:", 0), 0u);
}

// Both ends in this process: each sees the other's user, which is ours,
// the same for both. A SID on Windows; the host's user on Wine, whose
// connection table names the owning process of one end and not the other.
TEST_F(WinsockDriverTest, PeerUserOfALoopbackPeerIsThisUser) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [accepted, client] = pair(*listener, port);
  ASSERT_TRUE(accepted && client);
  const std::optional<std::string> user = accepted->peerUser();
  ASSERT_TRUE(user.has_value());
  EXPECT_TRUE(user->rfind("S-1-", 0) == 0 || user->rfind("unix:", 0) == 0)
      << *user;
  EXPECT_EQ(client->peerUser(), user);
  client->enableKeepAlive();  // takes effect quietly
}

TEST_F(WinsockDriverTest, CloseRefusesClients) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  bool called = false;
  listener->startAccepting([&] { called = true; });
  listener->close();
  EXPECT_FALSE(*listener->accept());
  listener->close();  // idempotent
  Connected refused = connectTo(port);
  EXPECT_FALSE(*refused);
  EXPECT_EQ(refused.status().systemError(), WSAECONNREFUSED);
  EXPECT_FALSE(refused.status().message().empty());
  EXPECT_FALSE(called);
}

TEST_F(WinsockDriverTest, AnAbandonedConnectNeverCallsBack) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  Expected<PeerAddresses> found =
      network_.resolver()("127.0.0.1", std::to_string(port));
  ASSERT_TRUE(found.ok());
  bool called = false;
  auto pending =
      network_.startConnect((*found)[0], [&](Connected) { called = true; });
  ASSERT_TRUE(pending.ok()) << pending.status().toString();
  pending->reset();
  window_.pumpQueued();
  EXPECT_FALSE(called);
}

TEST_F(WinsockDriverTest, ListenFailures) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  Opened taken = network_.openListener("127.0.0.1", port);
  EXPECT_FALSE(taken.ok());
  // A port in use is a failed bind, and the one that another port mends.
  EXPECT_TRUE(taken.status().is(Status::Code::kInUse));
  EXPECT_FALSE(taken.status().message().empty());

  Opened bad = network_.openListener("no-such-host.invalid", 0);
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.status().is(Status::Code::kInvalidArgument));

  Opened foreign = network_.openListener("192.0.2.1", 0);
  EXPECT_TRUE(foreign.status().is(Status::Code::kInvalidArgument));
  EXPECT_EQ(foreign.status().message(),
            "192.0.2.1 is not an address of this machine");

  Opened named = network_.openListener("localhost", 0);
  EXPECT_TRUE(named.ok()) << named.status().toString();

  // The port is free again once the listener is closed.
  listener->close();
  listener.reset();
  Opened again = network_.openListener("127.0.0.1", port);
  EXPECT_TRUE(again.ok()) << again.status().toString();
}

TEST_F(WinsockDriverTest, LookUpFailureHasACause) {
  Expected<PeerAddresses> r =
      network_.resolver()("no-such-host.invalid", "4000");
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.status().message().empty());
}

// What one stream's callbacks have heard.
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

TEST_F(WinsockDriverTest, StreamsPushBothWaysHoldBackWhileFrozenAndEnd) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [client, server] = pair(*listener, port);
  ASSERT_TRUE(client && server);
  // A line written before start() goes at once, on the blocking socket.
  client->write("wait\r\n");
  Heard at_client, at_server;
  Status started = client->start(at_client.callbacks());
  ASSERT_TRUE(started.ok()) << started.toString();
  started = server->start(at_server.callbacks());
  ASSERT_TRUE(started.ok()) << started.toString();
  ASSERT_TRUE(window_.pumpUntil([&] { return at_server.data == "wait\r\n"; }));

  server->write("item yeti\n");
  EXPECT_EQ(at_client.data, "") << "nothing is delivered inside a call";
  ASSERT_TRUE(
      window_.pumpUntil([&] { return at_client.data == "item yeti\n"; }));

  // Frozen, the client takes nothing (what the system's buffers do not
  // hold waits in the server's backlog), and all of it comes once the
  // client reads again.
  client->freeze();
  const int drained = at_server.drained;
  const std::string bulk(8 * ByteStream::kBacklogBound, 'x');
  server->write(bulk);
  for (int i = 0; i < 20; ++i) window_.pumpQueued();
  EXPECT_EQ(at_client.data, "item yeti\n");
  client->thaw();
  ASSERT_TRUE(window_.pumpUntil([&] {
    return at_client.data.size() == bulk.size() + 10 && server->backlog() == 0;
  })) << at_client.data.size();
  EXPECT_GT(at_server.drained, drained);

  server->writeEof();  // a half-close: the client may still send
  ASSERT_TRUE(window_.pumpUntil([&] { return !at_client.ends.empty(); }));
  EXPECT_TRUE(at_client.ends[0].ok()) << at_client.ends[0].toString();
  client->write("bye\r\n");
  ASSERT_TRUE(
      window_.pumpUntil([&] { return at_server.data == "wait\r\nbye\r\n"; }));
  server.reset();  // and it hangs up
  window_.pumpQueued();
  EXPECT_EQ(at_client.ends.size(), 1u) << "no second end for an ordered one";
}

}  // namespace
}  // namespace didedudu
