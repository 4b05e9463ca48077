/*
 * Moves bytes both ways between a socket and one holder's callbacks. After start, write only
 * queues, and flush sends from onWake or onWritable; onReadable hands what it receives to on_data,
 * and reportEnds tells on_end of the end of input or a failure. A callback may close or destroy
 * the stream, so code that goes on after one checks alive_ and closed_ first.
 */
#include "relay/socket_stream.h"

#include <utility>

namespace didedudu {

// Shared, so that a method on the stack can hold a copy and still read it after a callback has
// destroyed the stream.
SocketStream::SocketStream() : alive_(std::make_shared<bool>(true)) {}

SocketStream::~SocketStream() { *alive_ = false; }

bool SocketStream::reading() const {
  return started_ && !closed_ && !frozen_ && !input_ended_ && failure_.ok();
}

Status SocketStream::start(Callbacks callbacks) {
  if (closed_) return Status(Status::Code::kIoError, "the stream is closed");
  callbacks_ = std::move(callbacks);
  if (!started_) {
    Status registered = registerEvents();
    if (!registered.ok()) return registered;
    started_ = true;
  }
  // A failure met while quiet, or bytes left by a former holder.
  read_on_wake_ = true;
  requestWake();
  updateWatch();
  return Status();
}

void SocketStream::write(std::string_view bytes) {
  if (closed_ || !failure_.ok() || eof_wanted_ || bytes.empty()) return;
  // Before start no wake would flush the queue. Bytes the socket does not take now (kAgain) are
  // queued for start's wake; a failure is kept for on_end.
  if (!started_ && queue_.empty()) {
    // Blocking: a short line goes at once.
    while (!bytes.empty()) {
      Io sent = sendSome(bytes.data(), bytes.size());
      if (sent.kind != Io::kMoved) {
        if (sent.kind == Io::kBroken) fail(std::move(sent.failure));
        if (sent.kind != Io::kAgain) return;
        break;
      }
      bytes.remove_prefix(sent.count);
    }
    if (bytes.empty()) return;
  }
  queue_.append(bytes);
  if (queue_.size() >= kBacklogBound) bound_reached_ = true;
  // Sent at the end of the loop's round: the writes of one burst go out
  // in one system call.
  if (started_) requestWake();
}

void SocketStream::freeze() {
  frozen_ = true;
  updateWatch();
}

void SocketStream::thaw() {
  if (!frozen_) return;
  frozen_ = false;
  // What arrived while frozen gets no new readiness from every driver.
  read_on_wake_ = true;
  requestWake();
  updateWatch();
}

// Queued bytes still go out: flush shuts the sending side down once the queue is empty. Later
// writes are dropped.
void SocketStream::writeEof() {
  if (eof_wanted_ || closed_) return;
  eof_wanted_ = true;
  if (queue_.empty() && failure_.ok()) {
    shut_ = true;
    shutdownSending();
  }
}

void SocketStream::close() {
  if (closed_) return;
  closed_ = true;
  callbacks_ = Callbacks();
  queue_.clear();
  closeSocket();
}

void SocketStream::requestWake() {
  if (wake_pending_ || closed_ || !started_) return;
  wake_pending_ = true;
  wakeSoon();
}

void SocketStream::updateWatch() {
  if (!started_ || closed_) return;
  const bool read = reading();
  // Write readiness is watched only while bytes are queued, as an idle socket is nearly always
  // writable.
  const bool write = !queue_.empty() && failure_.ok();
  if (read == watch_read_ && write == watch_write_) return;
  watch_read_ = read;
  watch_write_ = write;
  watch(read, write);
}

// The first failure wins. It is only recorded here; reportEnds calls on_end later.
void SocketStream::fail(Status why) {
  if (!failure_.ok()) return;
  failure_ = std::move(why);
  queue_.clear();
  updateWatch();
}

void SocketStream::flush() {
  const bool had = !queue_.empty();
  while (!queue_.empty() && failure_.ok()) {
    const std::string_view piece = queue_.front();
    Io sent = sendSome(piece.data(), piece.size());
    if (sent.kind == Io::kMoved) {
      queue_.consume(sent.count);
    } else if (sent.kind == Io::kBroken) {
      fail(std::move(sent.failure));
    } else {
      break;  // kAgain: the loop says when it can take more
    }
  }
  if (queue_.empty() && eof_wanted_ && !shut_ && failure_.ok()) {
    shut_ = true;
    shutdownSending();
  }
  updateWatch();
  // One flush calls on_drained at most once, but a backlog may bring two calls: one when it falls
  // below the bound, one when a later flush empties it.
  const bool below = bound_reached_ && queue_.size() < kBacklogBound;
  if (below) bound_reached_ = false;
  if (failure_.ok() && (below || (had && queue_.empty())) &&
      callbacks_.on_drained)
    callbacks_.on_drained();
}

// Returns false if the callback closed or destroyed the stream; the caller must then touch no
// member. A failure after a clean end calls on_end a second time, with its status.
bool SocketStream::reportEnds() {
  std::shared_ptr<bool> alive = alive_;
  if (input_ended_ && !end_reported_ && failure_.ok()) {
    end_reported_ = true;
    if (callbacks_.on_end) callbacks_.on_end(Status());
    if (!*alive || closed_) return false;
  }
  if (!failure_.ok() && !failure_reported_) {
    failure_reported_ = true;
    input_ended_ = true;
    if (callbacks_.on_end) callbacks_.on_end(failure_);
    if (!*alive || closed_) return false;
  }
  return true;
}

void SocketStream::onReadable() {
  if (!reading()) {
    // A frozen stream leaves its input unread but still reports a recorded failure.
    if (started_ && !closed_) reportEnds();
    return;
  }
  if (buffer_.empty()) buffer_.resize(kReceiveSize);
  Io got = receiveSome(buffer_.data(), buffer_.size());
  switch (got.kind) {
    case Io::kMoved: {
      std::shared_ptr<bool> alive = alive_;
      if (callbacks_.on_data)
        callbacks_.on_data(std::string_view(buffer_.data(), got.count));
      if (!*alive || closed_) return;
      // Behind a hang-up no further readiness may come: read on.
      if (hung_up_ && reading()) {
        read_on_wake_ = true;
        requestWake();
      }
      return;
    }
    case Io::kAgain:
      return;
    case Io::kEnd:
      input_ended_ = true;
      updateWatch();
      reportEnds();
      return;
    case Io::kBroken:
      input_ended_ = true;
      fail(std::move(got.failure));
      reportEnds();
      return;
  }
}

void SocketStream::onWritable() {
  if (!started_ || closed_) return;
  std::shared_ptr<bool> alive = alive_;
  flush();
  if (!*alive || closed_) return;
  reportEnds();
}

void SocketStream::onWake() {
  wake_pending_ = false;
  if (!started_ || closed_) return;
  std::shared_ptr<bool> alive = alive_;
  flush();
  if (!*alive || closed_) return;
  if (!reportEnds()) return;
  if (read_on_wake_) {
    // Cleared before the read, because onReadable sets it again behind a hang-up, giving one
    // receive per wake until the input ends.
    read_on_wake_ = false;
    onReadable();
  }
}

void SocketStream::onHangup() {
  hung_up_ = true;
  onReadable();
}

}  // namespace didedudu
