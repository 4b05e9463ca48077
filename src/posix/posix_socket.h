// The relay's sockets on POSIX: connected streams watched by the PollLoop,
// and the service listener.
#ifndef DIDEDUDU_POSIX_POSIX_SOCKET_H_
#define DIDEDUDU_POSIX_POSIX_SOCKET_H_

#include <sys/socket.h>

#include <atomic>
#include <string>

#include "posix/poll_loop.h"
#include "relay/listener.h"
#include "relay/stream_socket.h"

namespace didedudu {

// The system's text for an error number.
std::string errorText(int error);

// Owns `fd` (closed by the destructor, after it stops being watched).
// Made on the connection thread; from startEvents() on, used on the UI
// thread only, where it registers with `loop`.
class PosixStreamSocket : public StreamSocket {
 public:
  PosixStreamSocket(int fd, PollLoop& loop, std::string peer);
  ~PosixStreamSocket() override;

  SocketId id() const override { return id_; }
  std::string peerName() const override { return peer_; }
  bool peerHasLeft() override;
  bool startEvents(SocketRole role, std::string* cause) override;
  IoResult receive(char* buffer, std::size_t capacity) override;
  IoResult send(const char* data, std::size_t size) override;
  void shutdownSend() override;
  void setReadInterest(bool wanted) override;
  void setWriteInterest(bool wanted) override;

 private:
  const int fd_;
  const SocketId id_;
  PollLoop& loop_;
  const std::string peer_;
  bool watched_ = false;
  bool read_ = true;
  bool write_ = false;
};

// A bound, listening socket. accept() blocks on the connection thread;
// close() from the UI thread shuts the socket down, which wakes it; the
// descriptor itself is closed only by the destructor, when no thread can
// be in accept() any more.
class PosixListener : public Listener {
 public:
  PosixListener(int fd, PollLoop& loop);
  ~PosixListener() override;

  AcceptResult accept() override;
  void close() override;
  std::string localName() const override { return name_; }

 private:
  const int fd_;
  PollLoop& loop_;
  std::string name_;
  std::atomic<bool> closed_{false};
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POSIX_SOCKET_H_
