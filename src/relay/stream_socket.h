// One connected TCP stream (the MUD client's or the game server's), as the
// relay sees it.
#ifndef DIDEDUDU_RELAY_STREAM_SOCKET_H_
#define DIDEDUDU_RELAY_STREAM_SOCKET_H_

#include <cstddef>
#include <string>

#include "relay/socket_types.h"

namespace didedudu {

// Made by a driver (Listener::accept, Network::startConnect) with
// TCP_NODELAY set, and handed over by unique_ptr: whoever holds it owns the
// connection, and destroying it closes the connection at once (its events stop;
// an event already queued may still arrive and is then dropped by its id).
//
// Used on the UI thread only. Until startEvents() it is blocking and only
// written to (the line a waiting client is told).
class StreamSocket {
 public:
  virtual ~StreamSocket() = default;
  StreamSocket() = default;
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;

  // Fixed for the life of the object; never kNoSocket.
  virtual SocketId id() const = 0;

  // The peer's address as text ("127.0.0.1:51234"), for status lines.
  virtual std::string peerName() const = 0;

  // Makes the socket non-blocking and registers it with the UI thread's
  // event loop, whose driver from then on calls
  // SocketEventHandler::onSocketEvent with `role` and this socket's id:
  // kReadable while data, end of stream or an error can be received, kWritable
  // when a send that would have blocked can go on, kClosed when the peer has
  // closed. Events come on the UI thread, one at a time, in order, never from
  // inside a call into this socket. Returns false, with the system's reason in
  // *cause, when the registration failed; the socket then delivers no events.
  virtual bool startEvents(SocketRole role, std::string* cause) = 0;

  // Whether the peer has closed or reset the connection, asked without
  // waiting and without taking any data (a client waiting to be linked
  // that has hung up). Any time, on the thread that owns the socket.
  virtual bool peerHasLeft() = 0;

  // Non-blocking receive of up to `capacity` bytes (capacity > 0).
  virtual IoResult receive(char* buffer, std::size_t capacity) = 0;

  // Non-blocking send; may take fewer bytes than offered (kDone with the
  // count). After kWouldBlock a kWritable event follows once the socket
  // can take more. Never raises SIGPIPE.
  virtual IoResult send(const char* data, std::size_t size) = 0;

  // Ends sending: the peer reads end of stream once what was sent has
  // arrived, while this side can still receive (a half-close).
  virtual void shutdownSend() = 0;

  // What the relay wants to hear about. A readiness-polling driver (poll,
  // select) watches only these; a driver that reports transitions
  // (WSAAsyncSelect) may ignore both calls, because the relay tolerates
  // events it did not ask for and, after turning reading back on, receives
  // without waiting for a new kReadable. Reading starts wanted, writing
  // not.
  virtual void setReadInterest(bool wanted) = 0;
  virtual void setWriteInterest(bool wanted) = 0;

  // A socket that layers a protocol over its stream (TLS) hears of each of
  // its events here, from the relay, before anything else reads or writes
  // it, and sends what it holds; and says whether it holds input taken
  // from the stream already, which no event will announce.
  virtual void onEvent(SocketEvent event) {}
  virtual bool holdsInput() { return false; }
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_STREAM_SOCKET_H_
