// One connected TCP stream (the MUD client's or the game server's), as the
// relay sees it.
#ifndef DIDEDUDU_RELAY_STREAM_SOCKET_H_
#define DIDEDUDU_RELAY_STREAM_SOCKET_H_

#include <cstddef>
#include <optional>
#include <string>

#include "relay/socket_types.h"
#include "util/status.h"

namespace didedudu {

// Made by a driver (Listener::accept, Network::startConnect) with
// TCP_NODELAY set, and handed over by unique_ptr: whoever holds it owns the
// connection, and destroying it closes the connection at once (its events stop;
// an event already queued may still arrive and is then dropped by its id).
//
// Used on the UI thread only. Until startEvents() it is blocking and
// nothing is received from it: it is only written to (the line a client
// is told while it waits or when its game cannot be reached) and asked
// peerHasLeft().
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
  // inside a call into this socket. Fails, with the system's reason, when
  // the registration failed; the socket then delivers no events.
  virtual Status startEvents(SocketRole role) = 0;

  // Whether the peer has closed or reset the connection, asked without
  // waiting and without taking any data (a client waiting to be linked
  // that has hung up). Any time, on the thread that owns the socket.
  virtual bool peerHasLeft() = 0;

  // Non-blocking receive of up to `capacity` bytes (capacity > 0): the
  // count moved (> 0), or 0 at end of stream (the peer closed its side in
  // order). Fails with kWouldBlock when nothing can be moved now (an event
  // follows when it can), otherwise with the system's error number: the
  // connection is broken.
  virtual Expected<std::size_t> receive(char* buffer, std::size_t capacity) = 0;

  // Non-blocking send; may take fewer bytes than offered (the count, > 0).
  // After kWouldBlock a kWritable event follows once the socket can take
  // more; any other failure (with the system's error number) means the
  // connection is broken. Never raises SIGPIPE.
  virtual Expected<std::size_t> send(const char* data, std::size_t size) = 0;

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

  // The local user whose program holds the other end of this connection,
  // as an opaque text that is equal for the same user (Linux: the uid of
  // the peer socket's owner; Windows: the SID of the owning process's
  // user), or nullopt when that cannot be found (a peer on another
  // machine, a stream that is no TCP connection). The first answer is
  // kept: the system lists a connection only while it is up, so the relay
  // asks as the client arrives. The default knows no user.
  virtual std::optional<std::string> peerUser() { return std::nullopt; }
  // Turns on TCP keep-alive (probes after 60 s idle, every 15 s, 4 of
  // them), so that a router's idle timeout does not drop a link kept
  // while nobody plays. The default does nothing.
  virtual void enableKeepAlive() {}
  // A socket that layers a protocol over its stream (TLS) hears of each of
  // its events here, from the relay, before anything else reads or writes
  // it, and sends what it holds; and says whether it may hold input taken
  // from the stream already, which no event will announce (a reader then
  // calls receive again; a true that turns out to hold nothing costs one
  // receive that would block).
  virtual void onEvent(SocketEvent event) {}
  virtual bool holdsInput() { return false; }
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_STREAM_SOCKET_H_
