#include "posix/posix_network.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "netbase/listen_socket.h"
#include "netbase/socket_addresses.h"
#include "netbase/system_error_text.h"
#include "posix/posix_socket.h"

namespace didedudu {
namespace {

using Connected = Expected<std::unique_ptr<ByteStream>>;

Status connectFailure(int error) {
  return Status(Status::Code::kRefused, systemErrorText(error), error);
}

// Owns the connecting socket until it is handed to `done`.
class PosixPendingConnect : public PendingConnect {
 public:
  PosixPendingConnect(int fd, PollLoop& loop, std::string name,
                      std::function<void(Connected)> done)
      : fd_(fd),
        id_(nextSocketId()),
        loop_(loop),
        name_(std::move(name)),
        done_(std::move(done)) {
    loop_.watchReady(fd_, id_, POLLOUT, [this](short) { onReady(); });
  }
  ~PosixPendingConnect() override {
    loop_.unwatch(id_);
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void onReady() {
    loop_.unwatch(id_);
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
      error = errno;
    const int fd = fd_;
    fd_ = -1;
    Connected result = connectFailure(error);
    if (error != 0) {
      ::close(fd);
    } else {
      // Blocking, like an accepted client, until the relay registers it.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      result = std::unique_ptr<ByteStream>(
          std::make_unique<PosixStreamSocket>(fd, loop_, name_));
    }
    // The last act: `done` may destroy this object.
    std::function<void(Connected)> done = std::move(done_);
    done(std::move(result));
  }

  int fd_;
  const SocketId id_;
  PollLoop& loop_;
  const std::string name_;
  std::function<void(Connected)> done_;
};

}  // namespace

Expected<std::shared_ptr<Listener>> PosixNetwork::openListener(
    const std::string& address, std::uint16_t port) {
  const Expected<SocketHandle> opened = openListenSocket(address, port);
  if (!opened.ok()) return opened.status();
  return std::shared_ptr<Listener>(
      std::make_shared<PosixListener>(*opened, loop_));
}

Resolver PosixNetwork::resolver() { return &lookUpStreamAddresses; }

Expected<std::unique_ptr<PendingConnect>> PosixNetwork::startConnect(
    const PeerAddress& address, std::function<void(Connected)> done) {
  sockaddr_storage peer{};
  if (address.sockaddr.size() > sizeof peer) return connectFailure(EINVAL);
  std::memcpy(&peer, address.sockaddr.data(), address.sockaddr.size());
  const auto length = static_cast<socklen_t>(address.sockaddr.size());
  const int fd =
      ::socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return connectFailure(errno);
  // Done at once or in progress, the loop sees the socket writable.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), length) < 0 &&
      errno != EINPROGRESS) {
    const int error = errno;
    ::close(fd);
    return connectFailure(error);
  }
  return std::unique_ptr<PendingConnect>(std::make_unique<PosixPendingConnect>(
      fd, loop_, address.name, std::move(done)));
}

Status PosixNetwork::timedOut() const {
  return Status(Status::Code::kTimedOut, systemErrorText(ETIMEDOUT), ETIMEDOUT);
}

}  // namespace didedudu
