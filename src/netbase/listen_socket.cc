#include "netbase/listen_socket.h"

#include <string>

#include "netbase/socket_addresses.h"

namespace didedudu {
namespace {

ListenSocket failure(ListenStep step, std::string cause,
                     bool port_in_use = false) {
  ListenSocket result;
  result.failed_step = step;
  result.cause = std::move(cause);
  result.port_in_use = port_in_use;
  return result;
}

// Binds and listens on one address; kNoSocketHandle and the error number
// of the failed step otherwise.
SocketHandle bindAndListen(const addrinfo* a, int* error, ListenStep* step) {
  *step = ListenStep::kCreate;
  const SocketHandle s = newStreamSocket(a->ai_family);
  if (s == kNoSocketHandle) {
    *error = lastSocketError();
    return kNoSocketHandle;
  }
  // A restarted listener must get its port back at once, whatever links
  // of the old one are still winding down.
  allowQuickRebind(s);
  *step = ListenStep::kBind;
  if (::bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
    *error = lastSocketError();
    closeSocketHandle(s);
    return kNoSocketHandle;
  }
  *step = ListenStep::kListen;
  if (::listen(s, 2) != 0) {
    *error = lastSocketError();
    closeSocketHandle(s);
    return kNoSocketHandle;
  }
  return s;
}

}  // namespace

ListenSocket openListenSocket(const std::string& address, std::uint16_t port) {
  std::string host = address;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty())
    return failure(ListenStep::kAddress,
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
    return failure(ListenStep::kAddress, "cannot look up " + address +
                                             " (setting \"listen address\"): " +
                                             lookupErrorText(status));
  // The first failure is the one told; an address that is not this
  // machine's is told only when every address is one.
  std::optional<ListenSocket> first_failure;
  ListenSocket result;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    int error = 0;
    ListenStep step = ListenStep::kCreate;
    const SocketHandle s = bindAndListen(a, &error, &step);
    if (s != kNoSocketHandle) {
      result.socket = s;
      break;
    }
    const bool not_local =
        step == ListenStep::kBind && error == kAddressNotLocal;
    if (first_failure) continue;
    const std::string where = socketAddressText(a->ai_addr, a->ai_addrlen);
    if (step == ListenStep::kBind && error == kAddressInUse)
      first_failure = failure(step, where + ": " + socketErrorText(error),
                              /*port_in_use=*/true);
    else if (!not_local)
      first_failure = failure(
          step, (step == ListenStep::kBind ? where + ": " : std::string()) +
                    socketErrorText(error));
  }
  freeaddrinfo(found);
  if (result.socket != kNoSocketHandle) return result;
  if (first_failure) return *first_failure;
  return failure(ListenStep::kAddress,
                 address + " is not an address of this machine");
}

}  // namespace didedudu
