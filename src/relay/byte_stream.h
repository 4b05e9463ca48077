// A connection's bytes as the relay sees them: pushed to whoever holds the
// stream, written without ever blocking.
#ifndef DIDEDUDU_RELAY_BYTE_STREAM_H_
#define DIDEDUDU_RELAY_BYTE_STREAM_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "relay/socket_types.h"
#include "util/status.h"

namespace didedudu {

// One duplex byte stream. The bottom of a stack is a front end's TCP
// socket (made by Listener::accept and Network::startConnect); a layer
// that changes the bytes (TLS) takes the stream below it and is a stream
// itself, so what sits on top never knows how many layers there are.
// The game's stack, bottom up: TCP, TLS when `host tls` is on, then the
// place a decompressing layer goes, then the RelayLink; see GameConnector.
//
// Ownership: held by unique_ptr; destroying it (or close()) closes the
// connection at once, drops what waits to be sent and ends every
// callback. UI thread only.
//
// Until start() a stream is quiet and blocking: nothing is read from it,
// and write() sends at once (a line to a client that waits, or that is
// let go; a fresh connection takes such a line at once).
//
// From start() on:
//  - write() never blocks and never fails at the call: the bytes join the
//    stream's queue, which goes out as the connection takes it. backlog()
//    is what still waits. A writer that keeps writing past kBacklogBound
//    is not refused: bounding memory is the writer's part ("freeze your
//    source while the sink's backlog is over the bound").
//  - Callbacks run from the loop, one at a time, never from inside a call
//    into the stream, and may do anything, destroying the stream too:
//      on_data     bytes received (never empty);
//      on_drained  the backlog fell below kBacklogBound after reaching it,
//                  or emptied: a writer waiting for room, or for its last
//                  bytes to leave, looks again;
//      on_end      ok: the peer ended its sending in order (this side may
//                  still write); an error: the connection is broken and
//                  nothing more comes of it, writes are dropped. An ok end
//                  may be followed by an error, nothing follows an error.
//  - freeze() stops on_data until thaw(); bytes keep waiting in the
//    connection (or in a layer), so the peer is held back by TCP itself.
//  - writeEof() ends this side's sending (a half-close) once the queue has
//    gone; later writes are dropped.
class ByteStream {
 public:
  static constexpr std::size_t kBacklogBound = 256 * 1024;

  struct Callbacks {
    std::function<void(std::string_view bytes)> on_data;
    std::function<void()> on_drained;
    std::function<void(const Status& end)> on_end;
  };

  virtual ~ByteStream() = default;
  ByteStream() = default;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Fixed for the life of the stream, never kNoSocket; a layer has the id
  // of the stream below.
  virtual SocketId id() const = 0;
  // The peer's address as text ("127.0.0.1:51234"), for status lines.
  virtual std::string peerName() const = 0;

  // Makes the stream non-blocking and delivers to `callbacks` from now on.
  // Called again, it hands the stream to new callbacks (a layer does this
  // to the stream below it once its own work is done). Fails, with the
  // system's reason, when the loop could not take the connection; the
  // stream then delivers nothing.
  virtual Status start(Callbacks callbacks) = 0;

  virtual void write(std::string_view bytes) = 0;
  virtual std::size_t backlog() const = 0;
  virtual void freeze() = 0;
  virtual void thaw() = 0;
  virtual void writeEof() = 0;
  // Closes at once; see the class comment. Idempotent.
  virtual void close() = 0;

  // Whether the peer has closed or reset the connection, asked without
  // waiting and without taking any data (a client waiting to be linked
  // that has hung up, or one whose end is still unread).
  virtual bool peerHasLeft() = 0;

  // The local user whose program holds the other end, as an opaque text
  // equal for the same user (Linux: the uid of the peer socket's owner;
  // Windows: the SID of the owning process's user), or nullopt when that
  // cannot be found. The first answer is kept: the system lists a
  // connection only while it is up, so the relay asks as the client
  // arrives. The default knows no user.
  virtual std::optional<std::string> peerUser() { return std::nullopt; }
  // Turns on TCP keep-alive (probes after 60 s idle, every 15 s, 4 of
  // them), so that a router's idle timeout does not drop a kept link.
  // The default does nothing.
  virtual void enableKeepAlive() {}
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_BYTE_STREAM_H_
