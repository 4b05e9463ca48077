#include "posix/posix_network.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "netbase/listen_socket.h"
#include "netbase/socket_addresses.h"
#include "posix/posix_socket.h"

namespace didedudu {
PosixNetwork::PosixNetwork(PollLoop& loop) : loop_(loop) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    cancel_read_ = fds[0];
    cancel_write_ = fds[1];
  }
}

PosixNetwork::~PosixNetwork() {
  if (cancel_read_ >= 0) ::close(cancel_read_);
  if (cancel_write_ >= 0) ::close(cancel_write_);
}

void PosixNetwork::cancelConnects() {
  const char byte = 'c';
  ssize_t ignored = ::write(cancel_write_, &byte, 1);  // never drained
  (void)ignored;
}

ListenResult PosixNetwork::openListener(const std::string& address,
                                        std::uint16_t port) {
  const ListenSocket opened = openListenSocket(address, port);
  if (opened.socket == kNoSocketHandle) return listenFailure(opened);
  return ListenResult::opened(
      std::make_shared<PosixListener>(opened.socket, loop_));
}

LookupResult PosixNetwork::lookUp(const std::string& host,
                                  const std::string& service) {
  return lookUpStreamAddresses(host, service);
}

ConnectResult PosixNetwork::connect(const PeerAddress& address,
                                    std::chrono::milliseconds timeout) {
  sockaddr_storage peer{};
  if (address.sockaddr.size() > sizeof peer)
    return {nullptr, EINVAL, errorText(EINVAL)};
  std::memcpy(&peer, address.sockaddr.data(), address.sockaddr.size());
  const auto length = static_cast<socklen_t>(address.sockaddr.size());
  const int fd =
      ::socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return {nullptr, errno, errorText(errno)};
  auto fail = [fd](int error) {
    ::close(fd);
    return ConnectResult{nullptr, error, errorText(error)};
  };
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), length) < 0) {
    if (errno != EINPROGRESS) return fail(errno);
    pollfd fds[2] = {{fd, POLLOUT, 0}, {cancel_read_, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail(ETIMEDOUT);
      const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) return fail(errno);
    }
    if (fds[1].revents != 0) return fail(ECANCELED);
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
      error = errno;
    if (error != 0) return fail(error);
  }
  // Blocking, like an accepted client, until the relay registers it.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return {std::make_unique<PosixStreamSocket>(fd, loop_, address.name), 0, ""};
}

}  // namespace didedudu
