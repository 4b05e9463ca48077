#include "relay/tls_stream_socket.h"

#include <algorithm>
#include <utility>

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

bool TlsStreamSocket::startEvents(SocketRole role, std::string* cause) {
  if (started_) return true;
  if (!stream_->startEvents(role, cause)) return false;
  started_ = true;
  return true;
}

bool TlsStreamSocket::flushOutput() {
  engine_->takeOutput(&output_);
  while (output_sent_ < output_.size() && !send_failed_) {
    IoResult r = stream_->send(output_.data() + output_sent_,
                               output_.size() - output_sent_);
    if (r.status == IoStatus::kDone) {
      output_sent_ += r.bytes;
    } else if (r.status == IoStatus::kWouldBlock) {
      break;
    } else {
      send_failed_ = true;
      send_error_ = r.error;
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
  return !send_failed_;
}

void TlsStreamSocket::updateWriteInterest() {
  const bool want = !send_failed_ && (write_wanted_ || !output_.empty());
  if (want == writing_) return;
  writing_ = want;
  stream_->setWriteInterest(want);
}

IoResult TlsStreamSocket::pullInput() {
  if (input_ended_) return {IoStatus::kEndOfStream, 0, 0};
  IoResult r = stream_->receive(input_.data(), input_.size());
  if (r.status == IoStatus::kDone) {
    engine_->putInput(std::string_view(input_.data(), r.bytes));
  } else if (r.status == IoStatus::kEndOfStream) {
    input_ended_ = true;
    engine_->inputEnded();
  }
  return r;
}

TlsProgress TlsStreamSocket::continueHandshake(std::string* why) {
  for (;;) {
    const TlsProgress step = engine_->handshake();
    // The handshake's records go out whatever came of the step: an alert
    // tells the game why it is dropped.
    if (!flushOutput()) {
      *why = "connection lost during the TLS handshake (error " +
             std::to_string(send_error_) + ")";
      return TlsProgress::kFailed;
    }
    if (step == TlsProgress::kDone) return step;
    if (step != TlsProgress::kWantInput) {
      *why = engine_->failure();
      if (why->empty()) why->assign("the TLS handshake failed");
      return TlsProgress::kFailed;
    }
    if (input_ended_) {
      *why = "the game closed the connection during the TLS handshake";
      return TlsProgress::kClosed;
    }
    const IoResult r = pullInput();
    if (r.status == IoStatus::kWouldBlock) return TlsProgress::kWantInput;
    if (r.status == IoStatus::kFailed) {
      *why = "connection lost during the TLS handshake (error " +
             std::to_string(r.error) + ")";
      return TlsProgress::kFailed;
    }
  }
}

IoResult TlsStreamSocket::receive(char* buffer, std::size_t capacity) {
  for (;;) {
    std::size_t size = 0;
    const TlsProgress step = engine_->read(buffer, capacity, &size);
    // Reading may answer the game (a key update): that goes out too.
    flushOutput();
    switch (step) {
      case TlsProgress::kDone:
        return {IoStatus::kDone, size, 0};
      case TlsProgress::kClosed:
        return {IoStatus::kEndOfStream, 0, 0};
      case TlsProgress::kFailed:
        return {IoStatus::kFailed, 0, 0};
      case TlsProgress::kWantInput:
        break;
    }
    const IoResult r = pullInput();
    if (r.status == IoStatus::kWouldBlock || r.status == IoStatus::kFailed)
      return r;
    // kDone: decrypt what came; kEndOfStream: the engine says how it ended.
  }
}

IoResult TlsStreamSocket::send(const char* data, std::size_t size) {
  if (send_failed_) return {IoStatus::kFailed, 0, send_error_};
  if (!flushOutput()) return {IoStatus::kFailed, 0, send_error_};
  if (shut_pending_) return {IoStatus::kFailed, 0, 0};
  if (output_.size() - output_sent_ >= kOutputBound)
    return {IoStatus::kWouldBlock, 0, 0};
  const std::size_t take = std::min(size, kPlainChunk);
  if (!engine_->write(std::string_view(data, take)))
    return {IoStatus::kFailed, 0, 0};
  if (!flushOutput()) return {IoStatus::kFailed, 0, send_error_};
  return {IoStatus::kDone, take, 0};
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
