#include "posix/posix_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/posix_socket.h"

namespace didedudu {
namespace {

// Parses a numeric IPv4 or IPv6 address ("::1" or "[::1]") with `port`.
bool parseListenAddress(const std::string& text, std::uint16_t port,
                        sockaddr_storage* out, socklen_t* length) {
  *out = {};
  auto* in = reinterpret_cast<sockaddr_in*>(out);
  if (::inet_pton(AF_INET, text.c_str(), &in->sin_addr) == 1) {
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    *length = sizeof(sockaddr_in);
    return true;
  }
  std::string v6 = text;
  if (v6.size() > 2 && v6.front() == '[' && v6.back() == ']')
    v6 = v6.substr(1, v6.size() - 2);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
  if (::inet_pton(AF_INET6, v6.c_str(), &in6->sin6_addr) == 1) {
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    *length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

ListenResult listenFailure(ListenStep step, std::string cause) {
  return {nullptr, step, std::move(cause)};
}

}  // namespace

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
  sockaddr_storage bind_address;
  socklen_t length = 0;
  if (!parseListenAddress(address, port, &bind_address, &length))
    return listenFailure(
        ListenStep::kBind,
        "\"" + address +
            "\" is not a numeric IPv4 or IPv6 "
            "address (setting \"listen address\", option --listen)");
  const int fd =
      ::socket(bind_address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return listenFailure(ListenStep::kCreate, errorText(errno));
  // A restarted listener must get its port back at once, whatever links
  // of the old one are still winding down.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&bind_address), length) < 0) {
    const int error = errno;
    ::close(fd);
    return listenFailure(
        ListenStep::kBind,
        describeAddress(reinterpret_cast<sockaddr*>(&bind_address), length) +
            ": " + errorText(error));
  }
  if (::listen(fd, 2) < 0) {
    const int error = errno;
    ::close(fd);
    return listenFailure(ListenStep::kListen, errorText(error));
  }
  return {std::make_shared<PosixListener>(fd, loop_), ListenStep::kCreate, ""};
}

LookupResult PosixNetwork::lookUp(const std::string& host,
                                  const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  LookupResult result;
  const int status =
      ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    result.cause =
        status == EAI_SYSTEM ? errorText(errno) : ::gai_strerror(status);
    return result;
  }
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    PeerAddress address;
    auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    address.sockaddr.assign(bytes, bytes + a->ai_addrlen);
    address.name = describeAddress(a->ai_addr, a->ai_addrlen);
    result.addresses.push_back(std::move(address));
  }
  ::freeaddrinfo(found);
  if (result.addresses.empty()) result.cause = "no IPv4 or IPv6 address";
  return result;
}

ConnectResult PosixNetwork::connect(const PeerAddress& address) {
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
    for (;;) {
      if (::poll(fds, 2, -1) >= 0) break;
      if (errno != EINTR) return fail(errno);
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
