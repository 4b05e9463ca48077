#include "win32/winsock_stream_socket.h"

#include <algorithm>
#include <climits>

#include "netbase/system_error_text.h"
#include "netbase/win32/winsock_text.h"
#include "win32/socket_owner_win.h"
#include "win32/window_messages.h"

namespace didedudu {
namespace {

// One call moves at most this much; the relay calls again for the rest.
int clampSize(std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

// A failed recv or send: nothing to move now, or a broken connection.
Status failure() {
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return Status(Status::Code::kWouldBlock, "");
  return Status(Status::Code::kIoError, systemErrorText(error), error);
}

}  // namespace

WinsockStreamSocket::WinsockStreamSocket(SOCKET socket, HWND event_window)
    : socket_(socket), event_window_(event_window) {
  BOOL on = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY,
             reinterpret_cast<const char*>(&on), sizeof(on));
}

WinsockStreamSocket::~WinsockStreamSocket() {
  // Cancels the event registration too; events already queued are dropped
  // by the relay, which no longer knows this id.
  closesocket(socket_);
}

std::optional<std::string> WinsockStreamSocket::peerUser() {
  if (!peer_user_) peer_user_ = peerSocketOwner(socket_);
  return *peer_user_;
}

void WinsockStreamSocket::enableKeepAlive() { enableSocketKeepAlive(socket_); }

std::string WinsockStreamSocket::peerName() const {
  return peerAddressText(socket_);
}

bool WinsockStreamSocket::peerHasLeft() {
  // Readable with nothing to read is an end of stream; a peek takes no data
  // and, once select says readable, does not block.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  timeval now{};
  if (select(0, &readable, nullptr, nullptr, &now) <= 0) return false;
  char byte;
  const int n = recv(socket_, &byte, 1, MSG_PEEK);
  return n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK);
}

Status WinsockStreamSocket::startEvents(SocketRole role) {
  const UINT message =
      role == SocketRole::kClient ? WM_CLIENT_SOCKET : WM_SERVER_SOCKET;
  // Also makes the socket non-blocking.
  if (WSAAsyncSelect(socket_, event_window_, message,
                     FD_READ | FD_WRITE | FD_CLOSE) == 0)
    return Status();
  const int error = WSAGetLastError();
  return Status(Status::Code::kIoError, systemErrorText(error), error);
}

Expected<std::size_t> WinsockStreamSocket::receive(char* buffer,
                                                   std::size_t capacity) {
  const int n = recv(socket_, buffer, clampSize(capacity), 0);
  if (n == SOCKET_ERROR) return failure();
  return static_cast<std::size_t>(n);  // 0: end of stream
}

Expected<std::size_t> WinsockStreamSocket::send(const char* data,
                                                std::size_t size) {
  // Winsock never raises a signal for a broken connection.
  const int n = ::send(socket_, data, clampSize(size), 0);
  if (n == SOCKET_ERROR) return failure();
  if (n == 0) return Status(Status::Code::kWouldBlock, "");
  return static_cast<std::size_t>(n);
}

}  // namespace didedudu
