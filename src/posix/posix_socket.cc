/*
 * Adapts connected and listening TCP descriptors to the poll loop. The loop knows a stream from
 * registerEvents on; watch then picks the events, and onReady turns what poll reports into the
 * stream's callbacks. receiveSome and sendSome sort one transfer into moved, again, end or broken,
 * while a listener's accept yields one client a call. Both classes own their descriptor, with -1
 * marking it closed.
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

Status brokenBy(int error) {
  return Status(Status::Code::kIoError, systemErrorText(error), error);
}

// Without this, Nagle's algorithm may hold back a small write until earlier data is acknowledged.
void setNoDelay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

SocketId nextSocketId() { return g_next_id++; }

PosixStreamSocket::PosixStreamSocket(int fd, PollLoop& loop, std::string peer)
    : fd_(fd), id_(nextSocketId()), loop_(loop), peer_(std::move(peer)) {
  setNoDelay(fd_);
}

PosixStreamSocket::~PosixStreamSocket() { close(); }

void PosixStreamSocket::closeSocket() {
  // Unwatched before the close: once closed, the fd number may be given to another socket, which
  // the loop would then poll under this id.
  if (watched_) loop_.unwatch(id_);
  watched_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status PosixStreamSocket::registerEvents() {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
    return brokenBy(errno);
  // No events yet, so poll skips the socket until watch asks for some; wakeSoon reaches it all the
  // same.
  loop_.watchReady(fd_, id_, 0, [this](short revents) { onReady(revents); });
  watched_ = true;
  return Status();
}

void PosixStreamSocket::onReady(short revents) {
  // Only wakeSoon gives 0: the loop passes on poll's results just when they are nonzero.
  if (revents == 0) {
    onWake();
    return;
  }
  // Each call below may close this socket; they return at once then, and
  // the loop finds the id gone.
  const SocketId id = id_;
  PollLoop& loop = loop_;
  if (revents & POLLOUT) onWritable();
  if (!loop.watching(id)) return;
  // Data goes before a hang-up: for POLLIN | POLLHUP only onReadable runs, so bytes sent before
  // the close can still be read.
  if (revents & POLLIN)
    onReadable();
  else if (revents & (POLLHUP | POLLERR))
    onHangup();
}

// With both false the events are 0, and the loop leaves the socket out of poll, so not even a
// hang-up is reported.
void PosixStreamSocket::watch(bool read, bool write) {
  if (watched_)
    loop_.setEvents(
        id_, static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0)));
}

std::optional<std::string> PosixStreamSocket::peerUser() {
  // The outer optional records that the lookup was made, the inner one what it found, so a lookup
  // without an answer is not repeated.
  if (!peer_user_) peer_user_ = fd_ >= 0 ? peerSocketOwner(fd_) : std::nullopt;
  return *peer_user_;
}

void PosixStreamSocket::enableKeepAlive() {
  if (fd_ < 0) return;
  // A silent peer is given up after about two minutes: 60 s idle, then 4 probes 15 s apart.
  const int on = 1, idle = 60, interval = 15, count = 4;
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

bool PosixStreamSocket::peerHasLeft() {
  if (fd_ < 0) return true;
  // POLLRDHUP: the peer shut its side, even with data still unread.
  pollfd fd{fd_, POLLIN | POLLRDHUP, 0};
  if (::poll(&fd, 1, 0) <= 0) return false;
  // POLLIN alone does not count: it may just mean that bytes are waiting.
  return (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// `capacity` must be above 0: recv returns 0 for an empty buffer, which would pass for the end of
// the stream.
SocketStream::Io PosixStreamSocket::receiveSome(char* buffer,
                                                std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, capacity, 0);
    if (n > 0) return Io::moved(static_cast<std::size_t>(n));
    if (n == 0) return Io::end();
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::again();
    return Io::broken(brokenBy(errno));
  }
}

SocketStream::Io PosixStreamSocket::sendSome(const char* data,
                                             std::size_t size) {
  for (;;) {
    // May take only part of the data; the count tells the caller what is left. Without
    // MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default ends the
    // process.
    const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n > 0) return Io::moved(static_cast<std::size_t>(n));
    if (n == 0) return Io::again();
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::again();
    return Io::broken(brokenBy(errno));
  }
}

void PosixStreamSocket::shutdownSending() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

PosixListener::PosixListener(int fd, PollLoop& loop)
    : fd_(fd), id_(nextSocketId()), loop_(loop) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Asked of the socket itself, so one bound to port 0 is named with the port the system chose.
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    name_ = socketAddressText(reinterpret_cast<sockaddr*>(&address), length);
  // A client may vanish between poll and accept4; a blocking accept4 would then stall the whole UI
  // thread.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

PosixListener::~PosixListener() { close(); }

void PosixListener::startAccepting(std::function<void()> ready) {
  // A second start replaces the callback instead of adding another watch under the same id.
  stopAccepting();
  if (fd_ < 0) return;
  loop_.watchReady(fd_, id_, POLLIN,
                   [ready = std::move(ready)](short) { ready(); });
  watched_ = true;
}

void PosixListener::stopAccepting() {
  if (watched_) loop_.unwatch(id_);
  watched_ = false;
}

// A null stream means there is no client to take now; a Status is a real failure.
Expected<std::unique_ptr<ByteStream>> PosixListener::accept() {
  if (fd_ < 0) return std::unique_ptr<ByteStream>();
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Not inheriting the listener's O_NONBLOCK: a client is blocking until
    // the relay registers it.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_CLOEXEC);
    if (fd >= 0) {
      return std::unique_ptr<ByteStream>(std::make_unique<PosixStreamSocket>(
          fd, loop_,
          socketAddressText(reinterpret_cast<sockaddr*>(&peer), length)));
    }
    const int error = errno;
    if (error == EINTR) continue;
    // None waits, or a client gave up before we took it: no failure of ours.
    if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED ||
        error == EPROTO)
      return std::unique_ptr<ByteStream>();
    return Status(Status::Code::kIoError, systemErrorText(error), error);
  }
}

void PosixListener::close() {
  stopAccepting();
  if (fd_ >= 0) ::close(fd_);  // refuses the backlog
  fd_ = -1;
}

}  // namespace didedudu
