// The push model of ByteStream over a non-blocking socket, written once:
// each front end's TCP socket (and the tests' in-memory one) supplies the
// system calls and its loop's readiness, and this class keeps the queue,
// the freeze, the half-close and the callbacks.
#ifndef DIDEDUDU_RELAY_SOCKET_STREAM_H_
#define DIDEDUDU_RELAY_SOCKET_STREAM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "relay/byte_queue.h"
#include "relay/byte_stream.h"
#include "util/status.h"

namespace didedudu {

// A derived class owns the socket. Its loop calls onReadable, onWritable
// and onWake (UI thread, never from inside a call into the stream); it
// watches for reading and writing as watch() last said, and a driver that
// reports transitions instead (WSAAsyncSelect) may ignore watch(), since
// onWake reads again after a thaw and onReadable keeps reading behind a
// hang-up. The derived destructor closes the socket; it calls close()
// first, so nothing calls back during it.
class SocketStream : public ByteStream {
 public:
  // Received per system call.
  static constexpr std::size_t kReceiveSize = 64 * 1024;

  ~SocketStream() override;

  Status start(Callbacks callbacks) override;
  void write(std::string_view bytes) override;
  std::size_t backlog() const override { return queue_.size(); }
  void freeze() override;
  void thaw() override;
  void writeEof() override;
  void close() override;

 protected:
  SocketStream();

  // What one system call did. "Would block" is no failure: kAgain.
  struct Io {
    enum Kind { kMoved, kAgain, kEnd, kBroken };
    Kind kind = kMoved;
    std::size_t count = 0;  // kMoved: bytes moved (> 0)
    Status failure;         // kBroken: the system's reason
    static Io moved(std::size_t n) { return Io{kMoved, n, Status()}; }
    static Io again() { return Io{kAgain, 0, Status()}; }
    static Io end() { return Io{kEnd, 0, Status()}; }
    static Io broken(Status why) { return Io{kBroken, 0, std::move(why)}; }
  };
  // The system calls. kEnd from receiveSome: the peer ended its sending.
  virtual Io receiveSome(char* buffer, std::size_t capacity) = 0;
  virtual Io sendSome(const char* data, std::size_t size) = 0;
  virtual void shutdownSending() = 0;
  // Non-blocking mode and the loop's registration (the first start()).
  virtual Status registerEvents() = 0;
  // What the loop should watch for from now on.
  virtual void watch(bool read, bool write) = 0;
  // Asks the loop to call onWake soon (more than once is as good as once).
  virtual void wakeSoon() = 0;
  // Stops the loop's calls and closes the socket; called once, by close().
  virtual void closeSocket() = 0;

  // From the loop.
  void onReadable();
  void onWritable();
  void onWake();
  // The peer hung up: read on to the end without waiting for readiness.
  void onHangup();

  // Whether this stream wants bytes now (started, not frozen, not ended).
  bool reading() const;

 private:
  void requestWake();
  void flush();
  void fail(Status why);
  // Reports what the callbacks have yet to hear of the end; false when a
  // callback destroyed the stream.
  bool reportEnds();
  void updateWatch();

  // Cleared by the destructor, so a callback's caller can tell whether the
  // callback destroyed the stream.
  std::shared_ptr<bool> alive_;
  Callbacks callbacks_;
  ByteQueue queue_;
  std::string buffer_;  // sized at the first receive
  bool started_ = false;
  bool closed_ = false;
  bool frozen_ = false;
  bool input_ended_ = false;
  bool end_reported_ = false;  // the ok end went to on_end
  bool eof_wanted_ = false;    // writeEof(): shut down once the queue is out
  bool shut_ = false;
  Status failure_;
  bool failure_reported_ = false;
  bool wake_pending_ = false;
  bool read_on_wake_ = false;  // after a thaw or behind a hang-up
  bool hung_up_ = false;
  bool bound_reached_ = false;  // on_drained is owed below the bound
  bool watch_read_ = false;     // as last told watch()
  bool watch_write_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_SOCKET_STREAM_H_
