/*
 * Routes the socket messages of one window to the object that waits for them. Listeners, pending
 * connects and streams enter a handler in `watched_` under their SOCKET value and take it out
 * before the value can be reused; onSocketReady looks the handler up for each message. A pending
 * connect holds the entry until its result is known, then frees it for the stream made from the
 * same socket.
 */
#include "win32/winsock_network.h"

#include <ws2tcpip.h>

#include <memory>
#include <utility>

#include "netbase/listen_socket.h"
#include "netbase/pending_connect.h"
#include "netbase/socket_addresses.h"
#include "netbase/system_error_text.h"
#include "win32/window_messages.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_stream_socket.h"

namespace didedudu {
namespace {

// Hears of the connect through the network's WM_SOCKET_READY until it
// ends.
class WinsockPendingConnect : public SocketPendingConnect {
 public:
  WinsockPendingConnect(SOCKET socket, HWND window, WinsockNetwork& network,
                        std::function<void(Connected)> done)
      : SocketPendingConnect(
            socket,
            [window, &network](SOCKET connected) {
              return std::unique_ptr<ByteStream>(
                  std::make_unique<WinsockStreamSocket>(connected, window,
                                                        network));
            },
            std::move(done)),
        window_(window),
        network_(network) {
    // A result that arrived since the connect began is still in the message queue, so entering the
    // handler only now misses nothing.
    network_.watchReady(
        socket, [this](WORD event, int error) { onReady(event, error); });
  }
  ~WinsockPendingConnect() override { network_.unwatchReady(socket()); }

 private:
  void onReady(WORD event, int error) {
    if (event != FD_CONNECT) return;
    // Winsock reuses socket values: a success queued for an earlier socket
    // of this value is no news of this one until it is connected.
    sockaddr_storage peer{};
    int size = sizeof peer;
    // getpeername fails while the connect is under way; returning keeps the handler in place for
    // the real result.
    if (error == 0 &&
        getpeername(socket(), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
      return;
    // Frees the table entry before `done` can start a stream on this socket, which enters its own
    // handler under the same value.
    network_.unwatchReady(socket());
    WSAAsyncSelect(socket(), window_, 0, 0);
    finish(error);  // the last act: it may destroy this object
  }

  HWND window_;
  WinsockNetwork& network_;
};

}  // namespace

Expected<std::shared_ptr<Listener>> WinsockNetwork::openListener(
    const std::string& address, std::uint16_t port) {
  const Expected<SocketHandle> opened = openListenSocket(address, port);
  if (!opened.ok()) return opened.status();
  auto listener =
      std::make_shared<WinsockListener>(*opened, event_window_, *this);
  if (!listener->valid()) {
    // Read before `listener` is destroyed, as closing its socket could change the last error.
    const int error = WSAGetLastError();
    return Status(Status::Code::kIoError, systemErrorText(error), error);
  }
  return std::shared_ptr<Listener>(std::move(listener));
}

Resolver WinsockNetwork::resolver() { return &lookUpStreamAddresses; }

Expected<std::unique_ptr<PendingConnect>> WinsockNetwork::startConnect(
    const PeerAddress& address,
    std::function<void(Expected<std::unique_ptr<ByteStream>>)> done) {
  // WSAAsyncSelect also makes the socket non-blocking.
  const Expected<SocketHandle> started =
      startConnecting(address, [this](SocketHandle s) {
        return WSAAsyncSelect(s, event_window_, WM_SOCKET_READY, FD_CONNECT) ==
               0;
      });
  // A connect that fails at once is told by the return value, and `done` is not called.
  if (!started.ok()) return started.status();
  return std::unique_ptr<PendingConnect>(
      std::make_unique<WinsockPendingConnect>(*started, event_window_, *this,
                                              std::move(done)));
}

Status WinsockNetwork::timedOut() const {
  return Status(Status::Code::kTimedOut, systemErrorText(WSAETIMEDOUT),
                WSAETIMEDOUT);
}

void WinsockNetwork::onSocketReady(WPARAM wparam, LPARAM lparam) {
  // The low word of `lparam` is the event and the high word the error: a refused connect,
  // FD_CONNECT (16) with WSAECONNREFUSED (10061), comes as 0x274D0010.
  auto it = watched_.find(static_cast<SOCKET>(wparam));
  if (it == watched_.end()) return;   // closed since
  // A copy, because erasing the entry destroys the stored function and its captures while the call
  // is still running.
  ReadyHandler handler = it->second;  // it may unwatch itself
  handler(WSAGETSELECTEVENT(lparam), WSAGETSELECTERROR(lparam));
}

void WinsockNetwork::watchReady(SOCKET socket, ReadyHandler handler) {
  // One handler per socket: a second call replaces the first.
  watched_[socket] = std::move(handler);
}

void WinsockNetwork::unwatchReady(SOCKET socket) { watched_.erase(socket); }

}  // namespace didedudu
