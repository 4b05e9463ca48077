/*
 * Wraps connected and listening TCP descriptors for the relay, turning errno values into statuses
 * and readiness wishes into poll loop watches. A stream is first made with its descriptor as it
 * came; startEvents() makes it non-blocking and watches it, and read or write interest set earlier
 * is remembered until then. The listener is non-blocking from the start and wraps each client it
 * accepts in such a stream.
 */
#include "posix/posix_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "netbase/socket_addresses.h"
#include "netbase/system_error_text.h"
#include "posix/socket_owner.h"

namespace didedudu {
namespace {

std::atomic<SocketId> g_next_id{1};

// A failed receive or send: nothing to move now, or a broken connection.
Status ioFailure(int error) {
  // Would-block carries no text or error number: the caller is to wait for the next event, not
  // report a failure.
  if (error == EAGAIN || error == EWOULDBLOCK)
    return Status(Status::Code::kWouldBlock, "");
  return Status(Status::Code::kIoError, systemErrorText(error), error);
}

// Sends small writes at once instead of holding them back to be merged. The result is ignored,
// since a refusal costs only delay.
void setNoDelay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// Streams, listeners and pending connects all draw from this one counter, so no two of them share
// an id in the loop.
SocketId nextSocketId() { return g_next_id++; }

PosixStreamSocket::PosixStreamSocket(int fd, PollLoop& loop, std::string peer)
    : fd_(fd), id_(nextSocketId()), loop_(loop), peer_(std::move(peer)) {
  setNoDelay(fd_);
}

PosixStreamSocket::~PosixStreamSocket() {
  // Unwatch comes before close: the system may give a closed number to the next socket, and the
  // loop would then poll the wrong one.
  if (watched_) loop_.unwatch(id_);
  ::close(fd_);
}

Status PosixStreamSocket::startEvents(SocketRole role) {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
    return Status(Status::Code::kIoError, systemErrorText(errno), errno);
  loop_.watch(fd_, id_, role);
  watched_ = true;
  // Applies what the setters recorded before there was a watch to change.
  loop_.setInterest(id_, read_, write_);
  return Status();
}

std::optional<std::string> PosixStreamSocket::peerUser() {
  // The outer optional says whether the question was asked, the inner one whether an owner was
  // found. A fruitless lookup is therefore remembered too and not repeated.
  if (!peer_user_) peer_user_ = peerSocketOwner(fd_);
  return *peer_user_;
}

void PosixStreamSocket::enableKeepAlive() {
  // A silent peer is probed after 60 seconds, then every 15; with 4 probes unanswered the
  // connection fails after about 60 + 4 * 15 = 120 seconds.
  const int on = 1, idle = 60, interval = 15, count = 4;
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

bool PosixStreamSocket::peerHasLeft() {
  // POLLRDHUP: the peer shut its side, even with data still unread.
  pollfd fd{fd_, POLLIN | POLLRDHUP, 0};
  // The zero timeout only looks and never waits. Nothing to report, or a failed poll, counts as
  // still connected.
  if (::poll(&fd, 1, 0) <= 0) return false;
  // POLLIN alone is just unread data, so it does not count as leaving.
  return (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

Expected<std::size_t> PosixStreamSocket::receive(char* buffer,
                                                 std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, capacity, 0);
    if (n >= 0) return static_cast<std::size_t>(n);  // 0: end of stream
    if (errno == EINTR) continue;
    return ioFailure(errno);
  }
}

Expected<std::size_t> PosixStreamSocket::send(const char* data,
                                              std::size_t size) {
  for (;;) {
    // Without MSG_NOSIGNAL a broken connection would raise SIGPIPE; with it the send fails with
    // EPIPE.
    const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) return Status(Status::Code::kWouldBlock, "");
    if (errno == EINTR) continue;
    return ioFailure(errno);
  }
}

void PosixStreamSocket::shutdownSend() { ::shutdown(fd_, SHUT_WR); }

void PosixStreamSocket::setReadInterest(bool wanted) {
  read_ = wanted;
  if (watched_) loop_.setInterest(id_, read_, write_);
}

void PosixStreamSocket::setWriteInterest(bool wanted) {
  write_ = wanted;
  if (watched_) loop_.setInterest(id_, read_, write_);
}

PosixListener::PosixListener(int fd, PollLoop& loop)
    : fd_(fd), id_(nextSocketId()), loop_(loop) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // On failure the name stays empty and the listener still works.
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    name_ = socketAddressText(reinterpret_cast<sockaddr*>(&address), length);
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

PosixListener::~PosixListener() { close(); }

void PosixListener::startAccepting(std::function<void()> ready) {
  // Drops an earlier watch, so a second call replaces the callback instead of watching the same id
  // twice.
  stopAccepting();
  if (fd_ < 0) return;
  loop_.watchReady(fd_, id_, POLLIN, std::move(ready));
  watched_ = true;
}

void PosixListener::stopAccepting() {
  if (watched_) loop_.unwatch(id_);
  watched_ = false;
}

Expected<std::unique_ptr<StreamSocket>> PosixListener::accept() {
  // A closed listener answers like one with no client waiting: success holding a null pointer,
  // which callers must check for.
  if (fd_ < 0) return std::unique_ptr<StreamSocket>();
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Not inheriting the listener's O_NONBLOCK: a client is blocking until
    // the relay registers it.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_CLOEXEC);
    if (fd >= 0) {
      return std::unique_ptr<StreamSocket>(std::make_unique<PosixStreamSocket>(
          fd, loop_,
          socketAddressText(reinterpret_cast<sockaddr*>(&peer), length)));
    }
    const int error = errno;
    if (error == EINTR) continue;
    // None waits, or a client gave up before we took it: no failure of ours.
    if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED ||
        error == EPROTO)
      return std::unique_ptr<StreamSocket>();
    return Status(Status::Code::kIoError, systemErrorText(error), error);
  }
}

// May be called repeatedly: `fd_` becomes -1, so the destructor after an explicit close does not
// close a number that may by then belong to another socket.
void PosixListener::close() {
  stopAccepting();
  if (fd_ >= 0) ::close(fd_);  // refuses the backlog
  fd_ = -1;
}

}  // namespace didedudu
