// A connected TCP socket of the Winsock driver.
#ifndef DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_
#define DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_

#include <winsock2.h>

#include <optional>
#include <string>

#include "relay/stream_socket.h"

namespace didedudu {

// Owns `socket` (closed on destruction). Its id is the SOCKET value. Events
// are registered with WSAAsyncSelect for FD_READ, FD_WRITE and FD_CLOSE and
// reach `event_window` as WM_CLIENT_SOCKET or WM_SERVER_SOCKET (by role),
// whose window procedure hands them to the relay (SocketEventHandler). Winsock
// reports transitions, so the read/write interest calls change nothing.
class WinsockStreamSocket : public StreamSocket {
 public:
  // Sets TCP_NODELAY; `socket` must be connected and blocking.
  WinsockStreamSocket(SOCKET socket, HWND event_window);
  ~WinsockStreamSocket() override;

  SocketId id() const override { return static_cast<SocketId>(socket_); }
  std::string peerName() const override;
  bool peerHasLeft() override;
  Status startEvents(SocketRole role) override;
  Expected<std::size_t> receive(char* buffer, std::size_t capacity) override;
  Expected<std::size_t> send(const char* data, std::size_t size) override;
  void shutdownSend() override { shutdown(socket_, SD_SEND); }
  void setReadInterest(bool) override {}
  void setWriteInterest(bool) override {}
  std::optional<std::string> peerUser() override;
  void enableKeepAlive() override;

 private:
  SOCKET socket_;
  HWND event_window_;
  std::optional<std::optional<std::string>> peer_user_;  // once asked
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_
