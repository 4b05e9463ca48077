#include "win32/winsock_network.h"

#include <ws2tcpip.h>

#include <memory>
#include <utility>

#include "netbase/listen_socket.h"
#include "netbase/socket_addresses.h"
#include "netbase/system_error_text.h"
#include "win32/window_messages.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_stream_socket.h"

namespace didedudu {
namespace {

using Connected = Expected<std::unique_ptr<ByteStream>>;

Status failure(int error) {
  return Status(Status::Code::kRefused, systemErrorText(error), error);
}

// Owns the connecting socket until it is handed to `done`.
class WinsockPendingConnect : public PendingConnect {
 public:
  WinsockPendingConnect(SOCKET socket, HWND window, WinsockNetwork& network,
                        std::function<void(Connected)> done)
      : socket_(socket),
        window_(window),
        network_(network),
        done_(std::move(done)) {
    network_.watchReady(
        socket_, [this](WORD event, int error) { onReady(event, error); });
  }
  ~WinsockPendingConnect() override {
    network_.unwatchReady(socket_);
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }

 private:
  void onReady(WORD event, int error) {
    if (event != FD_CONNECT) return;
    // Winsock reuses socket values: a success queued for an earlier socket
    // of this value is no news of this one until it is connected.
    sockaddr_storage peer{};
    int size = sizeof peer;
    if (error == 0 &&
        getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
      return;
    network_.unwatchReady(socket_);
    const SOCKET s = socket_;
    socket_ = INVALID_SOCKET;
    WSAAsyncSelect(s, window_, 0, 0);
    Connected result = failure(error);
    if (error != 0) {
      closesocket(s);
    } else {
      // Blocking, like an accepted client, until the relay registers it.
      u_long blocking = 0;
      ioctlsocket(s, FIONBIO, &blocking);
      result = std::unique_ptr<ByteStream>(
          std::make_unique<WinsockStreamSocket>(s, window_, network_));
    }
    // The last act: `done` may destroy this object.
    std::function<void(Connected)> done = std::move(done_);
    done(std::move(result));
  }

  SOCKET socket_;
  HWND window_;
  WinsockNetwork& network_;
  std::function<void(Connected)> done_;
};

}  // namespace

Expected<std::shared_ptr<Listener>> WinsockNetwork::openListener(
    const std::string& address, std::uint16_t port) {
  const Expected<SocketHandle> opened = openListenSocket(address, port);
  if (!opened.ok()) return opened.status();
  auto listener =
      std::make_shared<WinsockListener>(*opened, event_window_, *this);
  if (!listener->valid()) {
    const int error = WSAGetLastError();
    return Status(Status::Code::kIoError, systemErrorText(error), error);
  }
  return std::shared_ptr<Listener>(std::move(listener));
}

Resolver WinsockNetwork::resolver() { return &lookUpStreamAddresses; }

Expected<std::unique_ptr<PendingConnect>> WinsockNetwork::startConnect(
    const PeerAddress& address, std::function<void(Connected)> done) {
  const auto* target =
      reinterpret_cast<const sockaddr*>(address.sockaddr.data());
  const int length = static_cast<int>(address.sockaddr.size());
  if (length < static_cast<int>(sizeof(sockaddr_in))) return failure(WSAEFAULT);
  SOCKET s = socket(target->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return failure(WSAGetLastError());
  // Also makes the socket non-blocking.
  if (WSAAsyncSelect(s, event_window_, WM_SOCKET_READY, FD_CONNECT) != 0 ||
      (::connect(s, target, length) != 0 &&
       WSAGetLastError() != WSAEWOULDBLOCK)) {
    const Status failed = failure(WSAGetLastError());
    closesocket(s);
    return failed;
  }
  return std::unique_ptr<PendingConnect>(
      std::make_unique<WinsockPendingConnect>(s, event_window_, *this,
                                              std::move(done)));
}

Status WinsockNetwork::timedOut() const {
  return Status(Status::Code::kTimedOut, systemErrorText(WSAETIMEDOUT),
                WSAETIMEDOUT);
}

void WinsockNetwork::onSocketReady(WPARAM wparam, LPARAM lparam) {
  auto it = watched_.find(static_cast<SOCKET>(wparam));
  if (it == watched_.end()) return;   // closed since
  ReadyHandler handler = it->second;  // it may unwatch itself
  handler(WSAGETSELECTEVENT(lparam), WSAGETSELECTERROR(lparam));
}

void WinsockNetwork::watchReady(SOCKET socket, ReadyHandler handler) {
  watched_[socket] = std::move(handler);
}

void WinsockNetwork::unwatchReady(SOCKET socket) { watched_.erase(socket); }

}  // namespace didedudu
