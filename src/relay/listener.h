// The listening socket of the service port.
#ifndef DIDEDUDU_RELAY_LISTENER_H_
#define DIDEDUDU_RELAY_LISTENER_H_

#include <memory>
#include <string>

#include "relay/stream_socket.h"

namespace didedudu {

struct AcceptResult {
  std::unique_ptr<StreamSocket> socket;  // null when accept failed
  std::string cause;                     // the system's reason on failure
};

// Made by Network::openListener, already bound and listening (backlog 2).
// Shared (std::shared_ptr) by the ConnectionRelay's `listenSocket` slot on
// the UI thread and the connection thread that accepts on it; the OS
// socket is released when the last owner lets go, so a connection thread
// never accepts on a socket number that has been reused.
class Listener {
 public:
  virtual ~Listener() = default;
  Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Blocks until a client connects and returns its connection (blocking,
  // TCP_NODELAY set). Called on the connection thread only, by one thread
  // at a time. After close(), a blocked or later call returns at once with
  // a null socket. A driver may retry transient failures (a client that
  // reset before it was accepted) itself; what it returns as a failure is
  // reported to the user, so a persistent failure should also take a
  // moment (the Windows error box does that by itself).
  virtual AcceptResult accept() = 0;

  // Stops listening: clients in the backlog are refused, and accept()
  // returns as above. Called on the UI thread; safe while another thread
  // is blocked in accept(); idempotent.
  virtual void close() = 0;

  // The address and port actually bound ("127.0.0.1:4000"); with service
  // port 0 the port that the system chose.
  virtual std::string localName() const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LISTENER_H_
