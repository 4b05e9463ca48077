#include "win32/winsock_network.h"

#include <ws2tcpip.h>

#include <memory>

#include "win32/winsock_listener.h"
#include "win32/winsock_stream_socket.h"
#include "win32/winsock_text.h"

namespace didedudu {
namespace {

ListenResult listenFailure(ListenStep step, std::string cause) {
  ListenResult result;
  result.failed_step = step;
  result.cause = std::move(cause);
  return result;
}

}  // namespace

ListenResult WinsockNetwork::openListener(const std::string& address,
                                          std::uint16_t port) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 ||
      found == nullptr)
    return listenFailure(ListenStep::kCreate,
                         "\"" + address + "\" is not a numeric address");
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found,
                                                           &freeaddrinfo);

  SOCKET s = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET)
    return listenFailure(ListenStep::kCreate,
                         socketErrorText(WSAGetLastError()));
  if (bind(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return listenFailure(ListenStep::kBind, socketErrorText(error));
  }
  if (listen(s, 2) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    return listenFailure(ListenStep::kListen, socketErrorText(error));
  }
  auto listener = std::make_shared<WinsockListener>(s, event_window_.load());
  if (!listener->valid())
    return listenFailure(ListenStep::kListen,
                         socketErrorText(WSAGetLastError()));
  ListenResult result;
  result.listener = std::move(listener);
  return result;
}

LookupResult WinsockNetwork::lookUp(const std::string& host,
                                    const std::string& service) {
  LookupResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    result.cause = socketErrorText(status);
    return result;
  }
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    PeerAddress peer;
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    peer.sockaddr.assign(bytes, bytes + a->ai_addrlen);
    peer.name = addressText(a->ai_addr, static_cast<int>(a->ai_addrlen));
    result.addresses.push_back(std::move(peer));
  }
  freeaddrinfo(found);
  if (result.addresses.empty()) result.cause = "no IPv4 or IPv6 address";
  return result;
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
