#include "win32/winsock_network.h"

#include <ws2tcpip.h>

#include <memory>

#include "netbase/listen_socket.h"
#include "netbase/socket_addresses.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_stream_socket.h"
#include "win32/winsock_text.h"

namespace didedudu {
ListenResult WinsockNetwork::openListener(const std::string& address,
                                          std::uint16_t port) {
  const ListenSocket opened = openListenSocket(address, port);
  if (opened.socket == kNoSocketHandle) return listenFailure(opened);
  auto listener =
      std::make_shared<WinsockListener>(opened.socket, event_window_.load());
  if (!listener->valid())
    return ListenResult::failed(ListenStep::kListen,
                                socketErrorText(WSAGetLastError()));
  return ListenResult::opened(std::move(listener));
}

LookupResult WinsockNetwork::lookUp(const std::string& host,
                                    const std::string& service) {
  return lookUpStreamAddresses(host, service);
}

ConnectResult WinsockNetwork::connect(const PeerAddress& address,
                                      std::chrono::milliseconds timeout) {
  ConnectResult result;
  const auto* target =
      reinterpret_cast<const sockaddr*>(address.sockaddr.data());
  const int length = static_cast<int>(address.sockaddr.size());
  auto fail = [&result](SOCKET s, int error) {
    result.error = error;
    result.cause = socketErrorText(error);
    if (s != INVALID_SOCKET) closesocket(s);
    return std::move(result);
  };
  if (length < static_cast<int>(sizeof(sockaddr_in)))
    return fail(INVALID_SOCKET, WSAEFAULT);
  SOCKET s = socket(target->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return fail(s, WSAGetLastError());
  // Non-blocking for the connect, so it can be given up on in time.
  u_long non_blocking = 1;
  ioctlsocket(s, FIONBIO, &non_blocking);
  if (::connect(s, target, length) != 0) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return fail(s, error);
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{};
    wait.tv_sec = static_cast<long>(timeout.count() / 1000);
    wait.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready == 0) return fail(s, WSAETIMEDOUT);
    if (ready == SOCKET_ERROR) return fail(s, WSAGetLastError());
    int so_error = 0;
    int size = sizeof(so_error);
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error),
               &size);
    if (FD_ISSET(s, &failed) || so_error != 0)
      return fail(s, so_error != 0 ? so_error : WSAECONNREFUSED);
  }
  // Blocking, like an accepted client, until the relay registers it.
  non_blocking = 0;
  ioctlsocket(s, FIONBIO, &non_blocking);
  result.socket =
      std::make_unique<WinsockStreamSocket>(s, event_window_.load());
  return result;
}

}  // namespace didedudu
