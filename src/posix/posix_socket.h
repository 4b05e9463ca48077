// The relay's sockets on POSIX: the bottom stream of each connection,
// watched by the PollLoop, and the service listener.
#ifndef DIDEDUDU_POSIX_POSIX_SOCKET_H_
#define DIDEDUDU_POSIX_POSIX_SOCKET_H_

#include <sys/socket.h>

#include <functional>
#include <optional>
#include <string>

#include "posix/poll_loop.h"
#include "relay/listener.h"
#include "relay/socket_stream.h"

namespace didedudu {

// Owns `fd` (closed by close() or the destructor, after it stops being
// watched). Used on the UI thread only; from start() on it is watched by
// `loop`, which must outlive it.
class PosixStreamSocket : public SocketStream {
 public:
  PosixStreamSocket(int fd, PollLoop& loop, std::string peer);
  ~PosixStreamSocket() override;

  SocketId id() const override { return id_; }
  std::string peerName() const override { return peer_; }
  bool peerHasLeft() override;
  std::optional<std::string> peerUser() override;
  void enableKeepAlive() override;

 private:
  Io receiveSome(char* buffer, std::size_t capacity) override;
  Io sendSome(const char* data, std::size_t size) override;
  void shutdownSending() override;
  Status registerEvents() override;
  void watch(bool read, bool write) override;
  void wakeSoon() override { loop_.wakeSoon(id_); }
  void closeSocket() override;
  void onReady(short revents);

  int fd_;
  const SocketId id_;
  std::optional<std::optional<std::string>> peer_user_;  // once asked
  PollLoop& loop_;
  const std::string peer_;
  bool watched_ = false;
};

// A bound, listening socket, made non-blocking and watched by `loop`
// for clients while accepting. UI thread only.
class PosixListener : public Listener {
 public:
  PosixListener(int fd, PollLoop& loop);
  ~PosixListener() override;

  void startAccepting(std::function<void()> ready) override;
  void stopAccepting() override;
  Expected<std::unique_ptr<ByteStream>> accept() override;
  void close() override;
  std::string localName() const override { return name_; }

 private:
  int fd_;
  const SocketId id_;
  PollLoop& loop_;
  std::string name_;
  bool watched_ = false;
};

// The id a new socket of this front end gets (they count up, never reused).
SocketId nextSocketId();

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POSIX_SOCKET_H_
