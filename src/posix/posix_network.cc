/*
 * Opens listening sockets and starts outgoing connects, giving each to an object watched by the
 * poll loop. A connect under way waits for its socket to turn writable, reads the outcome and
 * passes it to the base class, which holds a factory that wraps a connected descriptor in a
 * PosixStreamSocket. A failure to start is returned directly as a Status, and `done` is then not
 * called.
 */
#include "posix/posix_network.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "netbase/listen_socket.h"
#include "netbase/pending_connect.h"
#include "netbase/socket_addresses.h"
#include "netbase/system_error_text.h"
#include "posix/posix_socket.h"

namespace didedudu {
namespace {

// Watches the connecting socket on the loop until the connect ends.
class PosixPendingConnect : public SocketPendingConnect {
 public:
  PosixPendingConnect(int fd, PollLoop& loop, std::string name,
                      std::function<void(Connected)> done)
      : SocketPendingConnect(
            fd,
            [&loop, name = std::move(name)](int connected) {
              return std::unique_ptr<ByteStream>(
                  std::make_unique<PosixStreamSocket>(connected, loop, name));
            },
            std::move(done)),
        id_(nextSocketId()),
        loop_(loop) {
    loop_.watchReady(fd, id_, POLLOUT, [this](short) { onReady(); });
  }
  // The watch holds a bare `this`; without the unwatch, the loop could call a connect that was
  // cancelled and destroyed.
  ~PosixPendingConnect() override { loop_.unwatch(id_); }

 private:
  void onReady() {
    // Ends before finish, since the descriptor may pass to a stream, which the loop knows by
    // another id.
    loop_.unwatch(id_);
    int error = 0;
    socklen_t size = sizeof error;
    // Writable says only that the connect has ended; SO_ERROR says how, 0 for success or, say,
    // ECONNREFUSED.
    if (::getsockopt(socket(), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
      error = errno;
    finish(error);  // the last act: it may destroy this object
  }

  const SocketId id_;
  PollLoop& loop_;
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
    const PeerAddress& address,
    std::function<void(Expected<std::unique_ptr<ByteStream>>)> done) {
  const Expected<SocketHandle> started = startConnecting(
      address, [](SocketHandle s) { return setBlocking(s, false); });
  if (!started.ok()) return started.status();
  return std::unique_ptr<PendingConnect>(std::make_unique<PosixPendingConnect>(
      *started, loop_, address.name, std::move(done)));
}

Status PosixNetwork::timedOut() const {
  return Status(Status::Code::kTimedOut, systemErrorText(ETIMEDOUT), ETIMEDOUT);
}

}  // namespace didedudu
