// The listening socket of the service port.
#ifndef DIDEDUDU_RELAY_LISTENER_H_
#define DIDEDUDU_RELAY_LISTENER_H_

#include <functional>
#include <memory>
#include <string>

#include "relay/byte_stream.h"
#include "util/status.h"

namespace didedudu {

// Made by Network::openListener, already bound, listening (backlog 2) and
// non-blocking. Used on the UI thread only. Held by the ConnectionRelay's
// `listenSocket` slot (shared, so a test can keep watching one).
class Listener {
 public:
  virtual ~Listener() = default;
  Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // From now on the UI thread's loop calls `ready` whenever a client may be
  // waiting to be accepted (never from inside a call into this listener);
  // a call of accept() per `ready` is enough, as the loop calls again while
  // more wait. Replaces an earlier `ready`; close() or stopAccepting() ends
  // the calls.
  virtual void startAccepting(std::function<void()> ready) = 0;
  virtual void stopAccepting() = 0;

  // Takes one waiting client without blocking (its connection blocking,
  // TCP_NODELAY set, not yet registered with the loop). An ok null socket
  // when none waits: a client that reset before it was taken counts as
  // none waiting, and so does every call after close(). Fails with the
  // system's reason when accept itself failed.
  virtual Expected<std::unique_ptr<ByteStream>> accept() = 0;

  // Stops listening: clients in the backlog are refused. Idempotent.
  virtual void close() = 0;

  // The address and port actually bound ("127.0.0.1:4000"); with service
  // port 0 the port that the system chose.
  virtual std::string localName() const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LISTENER_H_
