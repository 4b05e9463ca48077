/*
 * Starts a TCP connect without waiting for it, then turns its outcome into a stream or a failure.
 * A SocketPendingConnect holds the connecting socket until finish() closes it or passes it to
 * make_stream_. Destroyed before that, it closes the socket itself.
 */
#include "netbase/pending_connect.h"

#include <cstring>
#include <utility>

namespace didedudu {

Status connectFailure(int error) {
  return Status(Status::Code::kRefused, systemErrorText(error), error);
}

Expected<SocketHandle> startConnecting(
    const PeerAddress& address,
    const std::function<bool(SocketHandle)>& prepare) {
  sockaddr_storage peer{};
  // Bounds the copy below: a 4-byte address fails here, before a socket exists.
  if (address.sockaddr.size() < sizeof(sockaddr_in) ||
      address.sockaddr.size() > sizeof peer)
    return connectFailure(kBadAddressError);
  // Copied for its alignment.
  std::memcpy(&peer, address.sockaddr.data(), address.sockaddr.size());
  const SocketHandle s = newStreamSocket(peer.ss_family);
  if (s == kNoSocketHandle) return connectFailure(lastSocketError());
  // Done at once or in progress, the loop hears of it.
  if (!prepare(s) ||
      (::connect(s, reinterpret_cast<const sockaddr*>(&peer),
                 static_cast<socklen_t>(address.sockaddr.size())) != 0 &&
       lastSocketError() != kConnectInProgress)) {
    // Read before the close, which may overwrite the last error.
    const Status failed = connectFailure(lastSocketError());
    closeSocketHandle(s);
    return failed;
  }
  return s;
}

SocketPendingConnect::SocketPendingConnect(SocketHandle socket,
                                           MakeStream make_stream,
                                           std::function<void(Connected)> done)
    : socket_(socket),
      make_stream_(std::move(make_stream)),
      done_(std::move(done)) {}

SocketPendingConnect::~SocketPendingConnect() {
  if (socket_ != kNoSocketHandle) closeSocketHandle(socket_);
}

void SocketPendingConnect::finish(int error) {
  // Emptied first, so the destructor cannot close the socket a second time.
  const SocketHandle s = std::exchange(socket_, kNoSocketHandle);
  Connected result = connectFailure(error);
  if (error != 0) {
    closeSocketHandle(s);
  } else {
    setBlocking(s, true);
    result = make_stream_(s);
  }
  // A local keeps the callback alive while it runs, even if it destroys this object.
  std::function<void(Connected)> done = std::move(done_);
  done(std::move(result));
}

}  // namespace didedudu
