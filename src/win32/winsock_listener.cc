#include "win32/winsock_listener.h"

#include <memory>

#include "win32/winsock_stream_socket.h"
#include "win32/winsock_text.h"

namespace didedudu {
namespace {

// Winsock's word for a client that gave up before it was accepted.
bool transientAcceptError(int error) {
  return error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR;
}

}  // namespace

WinsockListener::WinsockListener(SOCKET socket, HWND accepted_event_window)
    : socket_(socket), accepted_event_window_(accepted_event_window) {
  accept_event_ = WSACreateEvent();
  wake_event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Makes the listener non-blocking; accept() waits on the event instead.
  if (accept_event_ != WSA_INVALID_EVENT &&
      WSAEventSelect(socket_, accept_event_, FD_ACCEPT) != 0) {
    WSACloseEvent(accept_event_);
    accept_event_ = WSA_INVALID_EVENT;
  }
}

WinsockListener::~WinsockListener() {
  close();
  if (accept_event_ != WSA_INVALID_EVENT) WSACloseEvent(accept_event_);
  if (wake_event_ != nullptr) CloseHandle(wake_event_);
}

AcceptResult WinsockListener::accept() {
  AcceptResult result;
  if (!valid()) {
    result.cause = "the listener has no accept event";
    return result;
  }
  for (;;) {
    HANDLE events[2] = {wake_event_, accept_event_};
    const DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0 + 1) return result;  // closed (or failed)

    SOCKET client = INVALID_SOCKET;
    int error = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return result;
      WSANETWORKEVENTS happened;
      WSAEnumNetworkEvents(socket_, accept_event_, &happened);  // resets it
      client = ::accept(socket_, nullptr, nullptr);
      if (client == INVALID_SOCKET) error = WSAGetLastError();
    }
    if (client == INVALID_SOCKET) {
      if (transientAcceptError(error)) continue;
      result.cause = socketErrorText(error);
      return result;
    }
    // An accepted socket inherits the listener's event selection and
    // non-blocking mode; the relay wants it plain and blocking.
    WSAEventSelect(client, nullptr, 0);
    u_long blocking = 0;
    ioctlsocket(client, FIONBIO, &blocking);
    result.socket =
        std::make_unique<WinsockStreamSocket>(client, accepted_event_window_);
    return result;
  }
}

void WinsockListener::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  if (wake_event_ != nullptr) SetEvent(wake_event_);
}

std::string WinsockListener::localName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return "";
  return localAddressText(socket_);
}

}  // namespace didedudu
