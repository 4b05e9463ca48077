// A connected TCP socket of the Winsock driver: the bottom stream of a
// connection on Windows.
#ifndef DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_
#define DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_

#include <winsock2.h>

#include <optional>
#include <string>

#include "relay/socket_stream.h"

namespace didedudu {

class WinsockNetwork;

// Owns `socket` (closed by close() or the destructor). Its id is the
// SOCKET value. From start() on its events are registered with
// WSAAsyncSelect for FD_READ, FD_WRITE and FD_CLOSE and reach it as
// WM_SOCKET_READY through `network` (which outlives it); its wakes are
// WM_SOCKET_READY messages it posts itself. Winsock reuses SOCKET values,
// so a message queued for a closed socket may reach a later one of the
// same value: every event here only makes the stream try the system call
// again, which then finds nothing to do. Winsock reports transitions, so
// watch() changes nothing. UI thread only.
class WinsockStreamSocket : public SocketStream {
 public:
  // Sets TCP_NODELAY; `socket` must be connected and blocking.
  WinsockStreamSocket(SOCKET socket, HWND event_window,
                      WinsockNetwork& network);
  ~WinsockStreamSocket() override;

  SocketId id() const override { return id_; }
  std::string peerName() const override;
  bool peerHasLeft() override;
  std::optional<std::string> peerUser() override;
  void enableKeepAlive() override;

 private:
  Io receiveSome(char* buffer, std::size_t capacity) override;
  Io sendSome(const char* data, std::size_t size) override;
  void shutdownSending() override;
  Status registerEvents() override;
  void watch(bool, bool) override {}
  void wakeSoon() override;
  void closeSocket() override;
  void onEvent(WORD event);

  SOCKET socket_;
  const SocketId id_;
  HWND event_window_;
  WinsockNetwork& network_;
  bool watched_ = false;
  std::optional<std::optional<std::string>> peer_user_;  // once asked
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_STREAM_SOCKET_H_
