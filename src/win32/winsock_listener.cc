/*
 * Takes waiting clients off a listening socket one at a time, without blocking. The constructor
 * turns on FD_ACCEPT messages; startAccepting puts a handler into the network's table, and its
 * call of `ready` is the cue to call accept(). After close(), which the destructor also runs,
 * accept() gives a null stream and localName() an empty text.
 */
#include "win32/winsock_listener.h"

#include <memory>
#include <utility>

#include "netbase/system_error_text.h"
#include "netbase/win32/winsock_text.h"
#include "win32/window_messages.h"
#include "win32/winsock_network.h"
#include "win32/winsock_stream_socket.h"

namespace didedudu {
namespace {

// None waits, or a client gave up before it was accepted.
bool nothingToAccept(int error) {
  return error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR;
}

}  // namespace

WinsockListener::WinsockListener(SOCKET socket, HWND window,
                                 WinsockNetwork& network)
    : socket_(socket), window_(window), network_(network) {
  valid_ = WSAAsyncSelect(socket_, window_, WM_SOCKET_READY, FD_ACCEPT) == 0;
}

WinsockListener::~WinsockListener() { close(); }

void WinsockListener::startAccepting(std::function<void()> ready) {
  if (socket_ == INVALID_SOCKET) return;
  network_.watchReady(socket_, [ready = std::move(ready)](WORD event, int) {
    if (event == FD_ACCEPT) ready();
  });
  watched_ = true;
  // Posted, not called, so `ready` first runs from the message loop, after this method has
  // returned.
  PostMessageA(window_, WM_SOCKET_READY, static_cast<WPARAM>(socket_),
               WSAMAKESELECTREPLY(FD_ACCEPT, 0));
}

void WinsockListener::stopAccepting() {
  // Without a handler the network drops the FD_ACCEPT messages that still come, and new clients
  // wait in the backlog.
  if (watched_) network_.unwatchReady(socket_);
  watched_ = false;
}

Expected<std::unique_ptr<ByteStream>> WinsockListener::accept() {
  if (socket_ == INVALID_SOCKET) return std::unique_ptr<ByteStream>();
  const SOCKET client = ::accept(socket_, nullptr, nullptr);
  if (client == INVALID_SOCKET) {
    const int error = WSAGetLastError();
    if (nothingToAccept(error)) return std::unique_ptr<ByteStream>();
    return Status(Status::Code::kIoError, systemErrorText(error), error);
  }
  // An accepted socket inherits the listener's event selection and
  // non-blocking mode; the relay wants it plain and blocking.
  WSAAsyncSelect(client, window_, 0, 0);
  // Must follow the call above: Winsock refuses to make a socket blocking while an event selection
  // is active.
  u_long blocking = 0;
  ioctlsocket(client, FIONBIO, &blocking);
  return std::unique_ptr<ByteStream>(
      std::make_unique<WinsockStreamSocket>(client, window_, network_));
}

void WinsockListener::close() {
  // Unwatches before the SOCKET value is given up, since a new socket may get the same value.
  stopAccepting();
  if (socket_ != INVALID_SOCKET) closesocket(socket_);  // refuses the backlog
  socket_ = INVALID_SOCKET;
}

std::string WinsockListener::localName() const {
  if (socket_ == INVALID_SOCKET) return "";
  return localAddressText(socket_);
}

}  // namespace didedudu
