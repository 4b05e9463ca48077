#include "netbase/listen_socket.h"

#include <optional>
#include <string>

#include "netbase/socket_addresses.h"

namespace didedudu {
namespace {

// Binds and listens on one address; kNoSocketHandle otherwise, with the
// error number and the step that failed (kUnavailable: the socket,
// kRefused: the bind, kIoError: listen).
SocketHandle bindAndListen(const addrinfo* a, int* error, Status::Code* step) {
  *step = Status::Code::kUnavailable;
  const SocketHandle s = newStreamSocket(a->ai_family);
  if (s == kNoSocketHandle) {
    *error = lastSocketError();
    return kNoSocketHandle;
  }
  // A restarted listener must get its port back at once, whatever links
  // of the old one are still winding down.
  allowQuickRebind(s);
  *step = Status::Code::kRefused;
  if (::bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
    *error = lastSocketError();
    closeSocketHandle(s);
    return kNoSocketHandle;
  }
  *step = Status::Code::kIoError;
  if (::listen(s, 2) != 0) {
    *error = lastSocketError();
    closeSocketHandle(s);
    return kNoSocketHandle;
  }
  return s;
}

}  // namespace

Expected<SocketHandle> openListenSocket(const std::string& address,
                                        std::uint16_t port) {
  using Code = Status::Code;
  std::string host = address;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty())
    return Status(Code::kInvalidArgument,
                  "no address set (setting \"listen address\")");
  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0)
    return Status(Code::kInvalidArgument,
                  "cannot look up " + address +
                      " (setting \"listen address\"): " +
                      lookupErrorText(status));
  // The first failure is the one told; an address that is not this
  // machine's is told only when every address is one.
  std::optional<Status> first_failure;
  SocketHandle opened = kNoSocketHandle;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    int error = 0;
    Code step = Code::kUnavailable;
    const SocketHandle s = bindAndListen(a, &error, &step);
    if (s != kNoSocketHandle) {
      opened = s;
      break;
    }
    const bool bind_failed = step == Code::kRefused;
    const bool not_local = bind_failed && error == kAddressNotLocal;
    if (first_failure || not_local) continue;
    const std::string where =
        bind_failed ? socketAddressText(a->ai_addr, a->ai_addrlen) + ": "
                    : std::string();
    if (bind_failed && error == kAddressInUse) step = Code::kInUse;
    first_failure = Status(step, where + systemErrorText(error), error);
  }
  freeaddrinfo(found);
  if (opened != kNoSocketHandle) return opened;
  if (first_failure) return *first_failure;
  return Status(Code::kInvalidArgument,
                address + " is not an address of this machine");
}

}  // namespace didedudu
