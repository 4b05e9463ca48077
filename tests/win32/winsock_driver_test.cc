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

using Connected = Expected<std::unique_ptr<StreamSocket>>;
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
  std::unique_ptr<StreamSocket> dial(std::uint16_t port) {
    Connected c = connectTo(port);
    EXPECT_TRUE(c.ok() && *c) << c.status().toString();
    return std::move(*c);
  }
  // A connected pair: the client as accepted, and the end that dialled.
  std::pair<std::unique_ptr<StreamSocket>, std::unique_ptr<StreamSocket>> pair(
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

TEST_F(WinsockDriverTest, EventsArriveAsWindowMessagesWithTheirSocket) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  auto [accepted, server] = pair(*listener, port);
  ASSERT_TRUE(accepted && server);
  StreamSocket& client = *accepted;

  Status registered = client.startEvents(SocketRole::kClient);
  ASSERT_TRUE(registered.ok()) << registered.toString();
  registered = server->startEvents(SocketRole::kServer);
  ASSERT_TRUE(registered.ok()) << registered.toString();
  char buffer[64];
  // Non-blocking from now on: nothing to read yet.
  EXPECT_TRUE(client.receive(buffer, sizeof(buffer))
                  .status()
                  .is(Status::Code::kWouldBlock));

  ASSERT_TRUE(server->send("item yeti\n", 10).ok());
  ASSERT_TRUE(window_.pumpUntil(
      [&] { return window_.saw(WM_CLIENT_SOCKET, client.id(), FD_READ); }));
  Expected<std::size_t> got = client.receive(buffer, sizeof(buffer));
  ASSERT_TRUE(got.ok() && *got > 0) << got.status().toString();
  EXPECT_EQ(std::string(buffer, *got), "item yeti\n");
  EXPECT_TRUE(window_.saw(WM_SERVER_SOCKET, server->id(), FD_WRITE));

  const SocketId server_id = server->id();
  server.reset();  // the game hangs up
  ASSERT_TRUE(window_.pumpUntil(
      [&] { return window_.saw(WM_CLIENT_SOCKET, client.id(), FD_CLOSE); }));
  Expected<std::size_t> end = client.receive(buffer, sizeof(buffer));
  EXPECT_TRUE(end.ok() && *end == 0) << end.status().toString();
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
    EXPECT_TRUE(peer->send("x", 1).ok());
  });
  char c;
  Expected<std::size_t> r = accepted->receive(&c, 1);
  sender.join();
  EXPECT_TRUE(r.ok() && *r == 1) << r.status().toString();
}

}  // namespace
}  // namespace didedudu
