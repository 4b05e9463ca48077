// A game connect under way, the same for both drivers: the socket made
// and its connect started without blocking, then handed on as the
// driver's stream, or its failure, once the driver's loop says the
// connect has ended.
#ifndef DIDEDUDU_NETBASE_PENDING_CONNECT_H_
#define DIDEDUDU_NETBASE_PENDING_CONNECT_H_

#include <functional>
#include <memory>

#include "platform_sockets.h"
#include "relay/byte_stream.h"
#include "relay/network.h"
#include "util/status.h"

namespace didedudu {

// The Status of a connect that failed with the system's error number
// `error` (kRefused; the system's words; `error` as its systemError()).
Status connectFailure(int error);

// Makes a TCP socket for `address`, lets `prepare` make it non-blocking
// (and tell the driver's loop to watch it; false: that failed, with the
// error in lastSocketError()) and starts its connect. Returns the socket,
// its connect done or under way, which the caller owns; or the failure,
// with nothing left open. Any thread; does not block.
Expected<SocketHandle> startConnecting(
    const PeerAddress& address,
    const std::function<bool(SocketHandle)>& prepare);

// Owns a connecting socket until its connect ends. A driver derives from
// it, watches socket() on its loop, and calls finish() from the loop when
// the system says the connect has ended. UI thread.
class SocketPendingConnect : public PendingConnect {
 public:
  using Connected = Expected<std::unique_ptr<ByteStream>>;
  // The driver's stream over a connected socket, which it then owns.
  using MakeStream = std::function<std::unique_ptr<ByteStream>(SocketHandle)>;

  SocketPendingConnect(const SocketPendingConnect&) = delete;
  SocketPendingConnect& operator=(const SocketPendingConnect&) = delete;
  ~SocketPendingConnect() override;  // closes a socket not handed on

 protected:
  SocketPendingConnect(SocketHandle socket, MakeStream make_stream,
                       std::function<void(Connected)> done);
  SocketHandle socket() const { return socket_; }
  // The connect ended with `error` (0: connected). Hands `done` the
  // stream, its socket made blocking (as an accepted client's is until
  // the relay registers it), or connectFailure(error) with the socket
  // closed. Once only; the last act of the caller too, as `done` may
  // destroy this object.
  void finish(int error);

 private:
  SocketHandle socket_;
  MakeStream make_stream_;
  std::function<void(Connected)> done_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_PENDING_CONNECT_H_
