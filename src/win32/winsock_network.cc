#include "win32/winsock_network.h"

#include <ws2tcpip.h>

#include <memory>

#include "netbase/socket_addresses.h"
#include "win32/winsock_listener.h"
#include "win32/winsock_stream_socket.h"
#include "win32/winsock_text.h"

namespace didedudu {
ListenResult WinsockNetwork::openListener(const std::string& address,
                                          std::uint16_t port) {
  sockaddr_storage bind_address;
  std::size_t length = 0;
  if (!parseListenAddress(address, port, &bind_address, &length))
    return ListenResult::badAddress(address);
  SOCKET s = socket(bind_address.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET)
    return ListenResult::failed(ListenStep::kCreate,
                                socketErrorText(WSAGetLastError()));
  if (bind(s, reinterpret_cast<const sockaddr*>(&bind_address),
           static_cast<int>(length)) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return ListenResult::failed(ListenStep::kBind, socketErrorText(error));
  }
  if (listen(s, 2) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return ListenResult::failed(ListenStep::kListen, socketErrorText(error));
  }
  auto listener = std::make_shared<WinsockListener>(s, event_window_.load());
  if (!listener->valid())
    return ListenResult::failed(ListenStep::kListen,
                                socketErrorText(WSAGetLastError()));
  return ListenResult::opened(std::move(listener));
}

LookupResult WinsockNetwork::lookUp(const std::string& host,
                                    const std::string& service) {
  return lookUpStreamAddresses(host, service);
}

ConnectResult WinsockNetwork::connect(const PeerAddress& address) {
  ConnectResult result;
  const auto* target =
      reinterpret_cast<const sockaddr*>(address.sockaddr.data());
  const int length = static_cast<int>(address.sockaddr.size());
  if (length < static_cast<int>(sizeof(sockaddr_in))) {
    result.error = WSAEFAULT;
    result.cause = socketErrorText(result.error);
    return result;
  }
  SOCKET s = socket(target->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET || ::connect(s, target, length) != 0) {
    result.error = WSAGetLastError();
    result.cause = socketErrorText(result.error);
    if (s != INVALID_SOCKET) closesocket(s);
    return result;
  }
  result.socket =
      std::make_unique<WinsockStreamSocket>(s, event_window_.load());
  return result;
}

}  // namespace didedudu
