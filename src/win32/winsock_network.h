// The relay's platform sockets on Windows: listener, look-up and connect.
#ifndef DIDEDUDU_WIN32_WINSOCK_NETWORK_H_
#define DIDEDUDU_WIN32_WINSOCK_NETWORK_H_

#include <winsock2.h>

#include <functional>
#include <map>
#include <memory>

#include "relay/network.h"

namespace didedudu {

// Needs Winsock started (WSAStartup) for as long as it is used. Every
// socket it makes sends its events to the event window (the main window),
// which must be set before the first openListener. The window procedure
// hands WM_SOCKET_READY to onSocketReady. UI thread, but for the Resolver.
class WinsockNetwork : public Network {
 public:
  void setEventWindow(HWND window) { event_window_ = window; }

  // See openListenSocket (src/netbase) for the address and its failures.
  Expected<std::shared_ptr<Listener>> openListener(
      const std::string& address, std::uint16_t port) override;
  // getaddrinfo for TCP stream addresses of either family; holds nothing
  // of this object.
  Resolver resolver() override;
  // WSAAsyncSelect for FD_CONNECT, then a non-blocking connect; a failure
  // carries the Winsock error as its systemError().
  Expected<std::unique_ptr<PendingConnect>> startConnect(
      const PeerAddress& address,
      std::function<void(Expected<std::unique_ptr<ByteStream>>)> done)
      override;
  Status timedOut() const override;

  // WM_SOCKET_READY: calls the handler watching the socket in `wparam`, if
  // any, with the event and error of `lparam`.
  void onSocketReady(WPARAM wparam, LPARAM lparam);

  // For the listener, connects and streams: `handler` gets the
  // WM_SOCKET_READY of `socket` until unwatchReady. A handler may unwatch
  // itself.
  using ReadyHandler = std::function<void(WORD event, int error)>;
  void watchReady(SOCKET socket, ReadyHandler handler);
  void unwatchReady(SOCKET socket);

 private:
  HWND event_window_ = nullptr;
  std::map<SOCKET, ReadyHandler> watched_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_NETWORK_H_
