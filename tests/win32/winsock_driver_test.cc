// The Winsock driver against the real (wine) socket stack: listener,
// look-up, connect, and socket events delivered as window messages.
// Accepts and connects complete through the window, as on the tray's loop.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "win32/window_messages.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_network.h"
#include "win32/winsock_stream_socket.h"

namespace didedudu {
namespace {

struct Event {
  UINT message;
  SocketId socket;
  WORD event;
};

// A message-only window that records the socket events it receives and
// hands readiness to the network, as the tray's window does.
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
  bool saw(UINT message, SocketId socket, WORD event) const {
    for (const Event& e : events)
      if (e.message == message && e.socket == socket && e.event == event)
        return true;
    return false;
  }

  std::vector<Event> events;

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
    if (self && (m == WM_CLIENT_SOCKET || m == WM_SERVER_SOCKET)) {
      self->events.push_back(
          {m, static_cast<SocketId>(wp), WSAGETSELECTEVENT(lp)});
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  WinsockNetwork& network_;
  HWND window_;
  bool marker_seen_ = false;
};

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
    ListenResult r = network_.openListener("127.0.0.1", 0);
    EXPECT_TRUE(r.listener) << r.cause;
    if (!r.listener) return nullptr;
    const std::string name = r.listener->localName();
    *port =
        static_cast<std::uint16_t>(std::stoi(name.substr(name.rfind(':') + 1)));
    return r.listener;
  }
  // Starts a connect through the driver, as the relay does, and pumps the
  // window until it is done.
  ConnectResult connectTo(std::uint16_t port) {
    LookupResult found = network_.resolver()("127.0.0.1", std::to_string(port));
    EXPECT_FALSE(found.addresses.empty()) << found.cause;
    if (found.addresses.empty()) return {};
    ConnectResult failure;
    std::optional<ConnectResult> done;
    auto pending = network_.startConnect(
        found.addresses[0], &failure,
        [&](ConnectResult result) { done = std::move(result); });
    if (!pending) return failure;
    EXPECT_TRUE(window_.pumpUntil([&] { return done.has_value(); }));
    return done ? std::move(*done) : ConnectResult{};
  }
  std::unique_ptr<StreamSocket> dial(std::uint16_t port) {
    ConnectResult c = connectTo(port);
    EXPECT_TRUE(c.socket) << c.cause;
    return std::move(c.socket);
  }
  // A connected pair: the client as accepted, and the end that dialled.
  std::pair<std::unique_ptr<StreamSocket>, std::unique_ptr<StreamSocket>> pair(
      Listener& listener, std::uint16_t port) {
    AcceptResult accepted;
    listener.startAccepting([&] {
      if (!accepted.socket) accepted = listener.accept();
    });
    auto dialled = dial(port);
    EXPECT_TRUE(window_.pumpUntil([&] { return accepted.socket != nullptr; }))
        << accepted.cause;
    listener.stopAccepting();
    return {std::move(accepted.socket), std::move(dialled)};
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
  AcceptResult none = listener->accept();
  EXPECT_FALSE(none.socket);
  EXPECT_EQ(none.cause, "");
  auto [accepted, client] = pair(*listener, port);
  ASSERT_TRUE(accepted);
  ASSERT_TRUE(client);
  EXPECT_NE(accepted->id(), client->id());
  EXPECT_EQ(client->peerName(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(accepted->peerName().rfind("127.0.0.1:", 0), 0u);
}

// Both ends in this process: each sees the other's user, which is ours,
// the same for both.
TEST_F(WinsockDriverTest, PeerUserOfALoopbackPeerIsThisUser) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [accepted, client] = pair(*listener, port);
  ASSERT_TRUE(accepted && client);
  const std::optional<std::string> user = accepted->peerUser();
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(user->rfind("S-1-", 0), 0u) << *user;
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
  EXPECT_FALSE(listener->accept().socket);
  listener->close();  // idempotent
  ConnectResult refused = connectTo(port);
  EXPECT_FALSE(refused.socket);
  EXPECT_EQ(refused.error, WSAECONNREFUSED);
  EXPECT_FALSE(refused.cause.empty());
  EXPECT_FALSE(called);
}

TEST_F(WinsockDriverTest, AnAbandonedConnectNeverCallsBack) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  LookupResult found = network_.resolver()("127.0.0.1", std::to_string(port));
  ASSERT_FALSE(found.addresses.empty());
  ConnectResult failure;
  bool called = false;
  auto pending = network_.startConnect(found.addresses[0], &failure,
                                       [&](ConnectResult) { called = true; });
  ASSERT_TRUE(pending) << failure.cause;
  pending.reset();
  window_.pumpQueued();
  EXPECT_FALSE(called);
}

TEST_F(WinsockDriverTest, ListenFailures) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  ListenResult taken = network_.openListener("127.0.0.1", port);
  EXPECT_FALSE(taken.listener);
  EXPECT_EQ(taken.failed_step, ListenStep::kBind);
  EXPECT_TRUE(taken.port_in_use);
  EXPECT_FALSE(taken.cause.empty());

  ListenResult bad = network_.openListener("no-such-host.invalid", 0);
  EXPECT_FALSE(bad.listener);
  EXPECT_EQ(bad.failed_step, ListenStep::kAddress);
  EXPECT_FALSE(bad.port_in_use);

  ListenResult foreign = network_.openListener("192.0.2.1", 0);
  EXPECT_EQ(foreign.failed_step, ListenStep::kAddress);
  EXPECT_EQ(foreign.cause, "192.0.2.1 is not an address of this machine");

  ListenResult named = network_.openListener("localhost", 0);
  EXPECT_TRUE(named.listener) << named.cause;

  // The port is free again once the listener is closed.
  listener->close();
  listener.reset();
  ListenResult again = network_.openListener("127.0.0.1", port);
  EXPECT_TRUE(again.listener) << again.cause;
}

TEST_F(WinsockDriverTest, LookUpFailureHasACause) {
  LookupResult r = network_.resolver()("no-such-host.invalid", "4000");
  EXPECT_TRUE(r.addresses.empty());
  EXPECT_FALSE(r.cause.empty());
}

TEST_F(WinsockDriverTest, EventsArriveAsWindowMessagesWithTheirSocket) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [accepted, server] = pair(*listener, port);
  ASSERT_TRUE(accepted && server);
  StreamSocket& client = *accepted;

  std::string cause;
  ASSERT_TRUE(client.startEvents(SocketRole::kClient, &cause)) << cause;
  ASSERT_TRUE(server->startEvents(SocketRole::kServer, &cause)) << cause;
  char buffer[64];
  // Non-blocking from now on: nothing to read yet.
  EXPECT_EQ(client.receive(buffer, sizeof(buffer)).status,
            IoStatus::kWouldBlock);

  ASSERT_EQ(server->send("item yeti\n", 10).status, IoStatus::kDone);
  ASSERT_TRUE(window_.pumpUntil(
      [&] { return window_.saw(WM_CLIENT_SOCKET, client.id(), FD_READ); }));
  IoResult got = client.receive(buffer, sizeof(buffer));
  ASSERT_EQ(got.status, IoStatus::kDone);
  EXPECT_EQ(std::string(buffer, got.bytes), "item yeti\n");
  EXPECT_TRUE(window_.saw(WM_SERVER_SOCKET, server->id(), FD_WRITE));

  const SocketId server_id = server->id();
  server.reset();  // the game hangs up
  ASSERT_TRUE(window_.pumpUntil(
      [&] { return window_.saw(WM_CLIENT_SOCKET, client.id(), FD_CLOSE); }));
  EXPECT_EQ(client.receive(buffer, sizeof(buffer)).status,
            IoStatus::kEndOfStream);
  // No event names the closed socket as a client.
  EXPECT_FALSE(window_.saw(WM_CLIENT_SOCKET, server_id, FD_CLOSE));
}

TEST_F(WinsockDriverTest, AcceptedSocketsStartBlocking) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [accepted, peer] = pair(*listener, port);
  ASSERT_TRUE(accepted && peer);
  // A receive waits for the data sent 200 ms later instead of failing with
  // "would block" (as a socket still in the listener's mode would).
  std::thread sender([&] {
    Sleep(200);
    peer->send("x", 1);
  });
  char c;
  IoResult r = accepted->receive(&c, 1);
  sender.join();
  EXPECT_EQ(r.status, IoStatus::kDone);
}

}  // namespace
}  // namespace didedudu
