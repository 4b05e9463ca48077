// The Winsock driver against the real (wine) socket stack: listener,
// look-up, connect, and socket events delivered as window messages.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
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

// A message-only window that records the socket events it receives.
class EventWindow {
 public:
  EventWindow() {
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
    if (self && (m == WM_CLIENT_SOCKET || m == WM_SERVER_SOCKET)) {
      self->events.push_back(
          {m, static_cast<SocketId>(wp), WSAGETSELECTEVENT(lp)});
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window_;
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
  // Connects through the driver, as the connection thread does.
  std::unique_ptr<StreamSocket> dial(std::uint16_t port) {
    LookupResult found = network_.lookUp("127.0.0.1", std::to_string(port));
    EXPECT_FALSE(found.addresses.empty()) << found.cause;
    if (found.addresses.empty()) return nullptr;
    ConnectResult c =
        network_.connect(found.addresses[0], std::chrono::seconds(10));
    EXPECT_TRUE(c.socket) << c.cause;
    return std::move(c.socket);
  }

  EventWindow window_;
  WinsockNetwork network_;
};

TEST_F(WinsockDriverTest, AcceptAndConnect) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  EXPECT_EQ(listener->localName(), "127.0.0.1:" + std::to_string(port));
  AcceptResult accepted;
  std::thread acceptor([&] { accepted = listener->accept(); });
  auto client = dial(port);
  acceptor.join();
  ASSERT_TRUE(accepted.socket) << accepted.cause;
  ASSERT_TRUE(client);
  EXPECT_NE(accepted.socket->id(), client->id());
  EXPECT_EQ(client->peerName(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(accepted.socket->peerName().rfind("127.0.0.1:", 0), 0u);
}

TEST_F(WinsockDriverTest, CloseEndsAWaitingAcceptAndRefusesClients) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  std::atomic<bool> returned{false};
  AcceptResult accepted;
  std::thread acceptor([&] {
    accepted = listener->accept();
    returned = true;
  });
  Sleep(200);
  EXPECT_FALSE(returned);
  listener->close();
  acceptor.join();
  EXPECT_FALSE(accepted.socket);
  // A later accept returns at once too, and the port is closed.
  EXPECT_FALSE(listener->accept().socket);
  listener->close();  // idempotent
  LookupResult found = network_.lookUp("127.0.0.1", std::to_string(port));
  ASSERT_FALSE(found.addresses.empty());
  ConnectResult refused =
      network_.connect(found.addresses[0], std::chrono::seconds(10));
  EXPECT_FALSE(refused.socket);
  EXPECT_EQ(refused.error, WSAECONNREFUSED);
  EXPECT_FALSE(refused.cause.empty());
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
  LookupResult r = network_.lookUp("no-such-host.invalid", "4000");
  EXPECT_TRUE(r.addresses.empty());
  EXPECT_FALSE(r.cause.empty());
}

TEST_F(WinsockDriverTest, EventsArriveAsWindowMessagesWithTheirSocket) {
  std::uint16_t port = 0;
  auto listener = listen(&port);
  ASSERT_TRUE(listener);
  AcceptResult accepted;
  std::thread acceptor([&] { accepted = listener->accept(); });
  auto server = dial(port);
  acceptor.join();
  ASSERT_TRUE(accepted.socket && server);
  StreamSocket& client = *accepted.socket;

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
  AcceptResult accepted;
  std::thread acceptor([&] { accepted = listener->accept(); });
  auto peer = dial(port);
  acceptor.join();
  ASSERT_TRUE(accepted.socket && peer);
  // A receive waits for the data sent 200 ms later instead of failing with
  // "would block" (as a socket still in the listener's mode would).
  std::thread sender([&] {
    Sleep(200);
    peer->send("x", 1);
  });
  char c;
  IoResult r = accepted.socket->receive(&c, 1);
  sender.join();
  EXPECT_EQ(r.status, IoStatus::kDone);
}

}  // namespace
}  // namespace didedudu
