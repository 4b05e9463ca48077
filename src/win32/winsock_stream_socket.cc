/*
 * Moves a connection's bytes with recv and send and tells the SocketStream base how each call
 * went: moved, end, again or broken. registerEvents turns on the window messages, and onEvent
 * passes them to the base as readable, writable, hang-up or wake. After closeSocket the socket is
 * INVALID_SOCKET, and the questions about the peer get the answers for one that is gone, except a
 * user already looked up.
 */
#include "win32/winsock_stream_socket.h"

#include <algorithm>
#include <climits>

#include "netbase/system_error_text.h"
#include "netbase/win32/winsock_text.h"
#include "win32/socket_owner_win.h"
#include "win32/window_messages.h"
#include "win32/winsock_network.h"

namespace didedudu {
namespace {

// One call moves at most this much; the stream calls again for the rest.
int clampSize(std::size_t size) {
  // The minimum is taken before the cast: 3,000,000,000 becomes 2,147,483,647, where a bare cast
  // to int would turn negative.
  return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

Status brokenBy(int error) {
  return Status(Status::Code::kIoError, systemErrorText(error), error);
}

}  // namespace

WinsockStreamSocket::WinsockStreamSocket(SOCKET socket, HWND event_window,
                                         WinsockNetwork& network)
    : socket_(socket),
      id_(static_cast<SocketId>(socket)),
      event_window_(event_window),
      network_(network) {
  BOOL on = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY,
             reinterpret_cast<const char*>(&on), sizeof(on));
}

WinsockStreamSocket::~WinsockStreamSocket() { close(); }

void WinsockStreamSocket::closeSocket() {
  if (watched_) network_.unwatchReady(socket_);
  watched_ = false;
  // Cancels the event registration too.
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  // `id_` keeps the old value, so id() still names the connection after the close.
  socket_ = INVALID_SOCKET;
}

std::optional<std::string> WinsockStreamSocket::peerUser() {
  // The outer optional says whether the owner was looked up, the inner one holds the answer.
  // "Unknown" is kept too, so the look-up runs at most once.
  if (!peer_user_)
    peer_user_ =
        socket_ != INVALID_SOCKET ? peerSocketOwner(socket_) : std::nullopt;
  return *peer_user_;
}

void WinsockStreamSocket::enableKeepAlive() {
  if (socket_ != INVALID_SOCKET) enableSocketKeepAlive(socket_);
}

std::string WinsockStreamSocket::peerName() const {
  return socket_ != INVALID_SOCKET ? peerAddressText(socket_) : std::string();
}

bool WinsockStreamSocket::peerHasLeft() {
  if (socket_ == INVALID_SOCKET) return true;
  // Readable with nothing to read is an end of stream; a peek takes no data
  // and, once select says readable, does not block.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  // A zero time makes select a mere poll; Winsock ignores its first argument.
  timeval now{};
  if (select(0, &readable, nullptr, nullptr, &now) <= 0) return false;
  char byte;
  const int n = recv(socket_, &byte, 1, MSG_PEEK);
  // With n == 1 unread data is waiting, so a peer that sent it and then closed does not count as
  // gone until it is read.
  return n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK);
}

Status WinsockStreamSocket::registerEvents() {
  // Also makes the socket non-blocking.
  if (WSAAsyncSelect(socket_, event_window_, WM_SOCKET_READY,
                     FD_READ | FD_WRITE | FD_CLOSE) != 0)
    return brokenBy(WSAGetLastError());
  // The handler holds `this`, so closeSocket must take it out before the object dies.
  network_.watchReady(socket_, [this](WORD event, int) { onEvent(event); });
  watched_ = true;
  return Status();
}

void WinsockStreamSocket::onEvent(WORD event) {
  switch (event) {
    case FD_READ:
      onReadable();
      break;
    case FD_WRITE:
      onWritable();
      break;
    case FD_CLOSE:
      onHangup();
      break;
    case kStreamWakeEvent:
      onWake();
      break;
    default:
      break;  // nothing else was asked for
  }
}

void WinsockStreamSocket::wakeSoon() {
  // The wake runs from the message loop, not inside the caller. If the socket is closed first, its
  // handler is gone and the message finds none.
  PostMessageA(event_window_, WM_SOCKET_READY, static_cast<WPARAM>(socket_),
               WSAMAKESELECTREPLY(kStreamWakeEvent, 0));
}

SocketStream::Io WinsockStreamSocket::receiveSome(char* buffer,
                                                  std::size_t capacity) {
  const int n = recv(socket_, buffer, clampSize(capacity), 0);
  if (n > 0) return Io::moved(static_cast<std::size_t>(n));
  // recv also returns 0 for an empty buffer, so `capacity` must not be 0.
  if (n == 0) return Io::end();
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return Io::again();
  return Io::broken(brokenBy(error));
}

SocketStream::Io WinsockStreamSocket::sendSome(const char* data,
                                               std::size_t size) {
  // Winsock never raises a signal for a broken connection.
  const int n = ::send(socket_, data, clampSize(size), 0);
  if (n > 0) return Io::moved(static_cast<std::size_t>(n));
  if (n == 0) return Io::again();
  const int error = WSAGetLastError();
  // Winsock posts the next FD_WRITE only after a send has failed this way, so a sender must go on
  // until it gets `again` before it waits.
  if (error == WSAEWOULDBLOCK) return Io::again();
  return Io::broken(brokenBy(error));
}

void WinsockStreamSocket::shutdownSending() {
  // Ends only the sending half: the peer reads an end of stream, while receiving here goes on.
  if (socket_ != INVALID_SOCKET) shutdown(socket_, SD_SEND);
}

}  // namespace didedudu
