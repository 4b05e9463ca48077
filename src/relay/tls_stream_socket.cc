#include "relay/tls_stream_socket.h"

#include <algorithm>
#include <utility>

#include "tls/tls_plain_words.h"

namespace didedudu {
namespace {

// Ciphertext read from the connection per call: a full TLS record.
constexpr std::size_t kInputChunk = 16 * 1024 + 512;
// Plaintext taken per send: a few records, so one send can fill the
// connection's buffer.
constexpr std::size_t kPlainChunk = 64 * 1024;

}  // namespace

TlsStreamSocket::TlsStreamSocket(std::unique_ptr<StreamSocket> stream,
                                 std::unique_ptr<TlsEngine> engine)
    : stream_(std::move(stream)), engine_(std::move(engine)) {
  input_.resize(kInputChunk);
}

TlsStreamSocket::~TlsStreamSocket() = default;

Status TlsStreamSocket::startEvents(SocketRole role) {
  if (started_) return Status();
  Status registered = stream_->startEvents(role);
  if (registered.ok()) started_ = true;
  return registered;
}

bool TlsStreamSocket::flushOutput() {
  engine_->takeOutput(&output_);
  while (output_sent_ < output_.size() && send_failure_.ok()) {
    Expected<std::size_t> sent = stream_->send(output_.data() + output_sent_,
                                               output_.size() - output_sent_);
    if (sent.ok()) {
      output_sent_ += *sent;
    } else if (sent.status().is(Status::Code::kWouldBlock)) {
      break;
    } else {
      send_failure_ = sent.status();
    }
  }
  if (output_sent_ == output_.size()) {
    output_.clear();
    output_sent_ = 0;
    if (shut_pending_ && !shut_) {
      shut_ = true;
      stream_->shutdownSend();
    }
  }
  updateWriteInterest();
  return send_failure_.ok();
}

void TlsStreamSocket::updateWriteInterest() {
  const bool want = send_failure_.ok() && (write_wanted_ || !output_.empty());
  if (want == writing_) return;
  writing_ = want;
  stream_->setWriteInterest(want);
}

Expected<std::size_t> TlsStreamSocket::pullInput() {
  if (input_ended_) return std::size_t{0};
  Expected<std::size_t> got = stream_->receive(input_.data(), input_.size());
  if (!got.ok()) return got;
  if (*got > 0) {
    if (head_.size() < 3)
      head_.append(input_.data(),
                   std::min<std::size_t>(3 - head_.size(), *got));
    engine_->putInput(std::string_view(input_.data(), *got));
  } else {
    input_ended_ = true;
    engine_->inputEnded();
  }
  return got;
}

namespace {

Status lostDuringHandshake(const Status& cause) {
  return Status(Status::Code::kIoError,
                "connection lost during the TLS handshake (error " +
                    std::to_string(cause.systemError()) + ")",
                cause.systemError());
}

}  // namespace

Status TlsStreamSocket::continueHandshake() {
  for (;;) {
    const TlsProgress step = engine_->handshake();
    // The handshake's records go out whatever came of the step: an alert
    // tells the game why it is dropped. A failure's own reason beats a
    // connection that would not take the alert.
    const bool flushed = flushOutput();
    if (step != TlsProgress::kFailed && !flushed)
      return lostDuringHandshake(send_failure_);
    if (step == TlsProgress::kDone) {
      // The game's first text may have come with the end of the handshake.
      records_waiting_ = true;
      return Status();
    }
    // A game that speaks first in plain text is no TLS port; the engine's
    // words for it ("wrong version number") say nothing to a player.
    const bool plain = !head_.empty() && !looksLikeTlsRecord(head_);
    if (step != TlsProgress::kWantInput) {
      std::string why = engine_->failure();
      if (why.empty()) why = "the TLS handshake failed";
      if (plain) why = std::string(kGameAnsweredPlain) + " (" + why + ")";
      return Status(Status::Code::kRefused, std::move(why));
    }
    if (input_ended_) {
      return Status(Status::Code::kIoError,
                    plain ? std::string(kGameAnsweredPlain)
                          : "the game closed the connection during the TLS "
                            "handshake");
    }
    const Expected<std::size_t> got = pullInput();
    if (got.ok()) continue;
    if (got.status().is(Status::Code::kWouldBlock)) return got.status();
    return lostDuringHandshake(got.status());
  }
}

Expected<std::size_t> TlsStreamSocket::receive(char* buffer,
                                               std::size_t capacity) {
  if (pending_end_) {
    Expected<std::size_t> end = std::move(*pending_end_);
    pending_end_.reset();
    return end;
  }
  // An engine gives a record or so per read: the buffer is filled from as
  // many as have come, since a record left in the engine gets no readiness
  // event of its own.
  std::size_t got = 0;
  for (;;) {
    std::size_t size = 0;
    const TlsProgress step = engine_->read(buffer + got, capacity - got, &size);
    // Reading may answer the game (a key update): that goes out too.
    flushOutput();
    Expected<std::size_t> end = std::size_t{0};
    if (step == TlsProgress::kDone) {
      got += size;
      if (got < capacity) continue;
      records_waiting_ = true;  // the engine may hold more
      return got;
    }
    if (step == TlsProgress::kFailed) {
      end = Status(Status::Code::kIoError, engine_->failure());
    } else if (step == TlsProgress::kWantInput && !input_ended_) {
      end = pullInput();
      // Ciphertext came: decrypt it; the end: the engine says how it ended.
      if (end.ok()) continue;
    }
    // The end of the game's text, a failure, or nothing more for now: what
    // was read goes first, and an end waits for the next call.
    records_waiting_ = false;
    if (got == 0) return end;
    if (!end.status().is(Status::Code::kWouldBlock)) {
      pending_end_ = std::move(end);
    }
    return got;
  }
}

Expected<std::size_t> TlsStreamSocket::send(const char* data,
                                            std::size_t size) {
  if (!flushOutput()) return send_failure_;
  if (shut_pending_) return Status(Status::Code::kIoError, "sending has ended");
  if (output_.size() - output_sent_ >= kOutputBound)
    return Status(Status::Code::kWouldBlock, "");
  const std::size_t take = std::min(size, kPlainChunk);
  if (!engine_->write(std::string_view(data, take)))
    return Status(Status::Code::kIoError, engine_->failure());
  if (!flushOutput()) return send_failure_;
  return take;
}

void TlsStreamSocket::shutdownSend() {
  if (shut_pending_) return;
  shut_pending_ = true;
  engine_->close();
  flushOutput();
}

void TlsStreamSocket::setReadInterest(bool wanted) {
  stream_->setReadInterest(wanted);
}

void TlsStreamSocket::setWriteInterest(bool wanted) {
  write_wanted_ = wanted;
  updateWriteInterest();
}

void TlsStreamSocket::onEvent(SocketEvent event) {
  if (event == SocketEvent::kWritable) flushOutput();
}

}  // namespace didedudu
