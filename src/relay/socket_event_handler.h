// What a front end's loop calls with the events of the relay's sockets.
#ifndef DIDEDUDU_RELAY_SOCKET_EVENT_HANDLER_H_
#define DIDEDUDU_RELAY_SOCKET_EVENT_HANDLER_H_

#include "relay/socket_types.h"

namespace didedudu {

// Implemented by the ConnectionRelay; the loop (PollLoop, the tray's
// window) knows no more of it than this.
class SocketEventHandler {
 public:
  virtual ~SocketEventHandler() = default;

  // An event of the registered socket `socket` (StreamSocket::startEvents
  // with `role`). On the UI thread, one at a time, never from inside a call
  // into that socket. May close any socket, that one too.
  virtual void onSocketEvent(SocketRole role, SocketId socket,
                             SocketEvent event) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_SOCKET_EVENT_HANDLER_H_
