#include "relay/tls_stream.h"

#include <utility>

#include "tls/tls_plain_words.h"

namespace didedudu {
namespace {

// Plaintext handed up per on_data: several records.
constexpr std::size_t kPlainChunk = 64 * 1024;

Status lostDuringHandshake(const Status& cause) {
  return Status(Status::Code::kIoError,
                "connection lost during the TLS handshake (error " +
                    std::to_string(cause.systemError()) + ")",
                cause.systemError());
}

}  // namespace

TlsStream::TlsStream(std::unique_ptr<ByteStream> below,
                     std::unique_ptr<TlsEngine> engine, RelayThreads& threads)
    : StreamLayer(std::move(below), threads), engine_(std::move(engine)) {}

void TlsStream::handshake(std::function<void(Status)> done) {
  handshaking_ = true;
  handshake_done_ = std::move(done);
  Status registered = startBelow();
  // The first step, too, runs from the loop: `done` never runs in here.
  threads().postToUiThread(
      [this, alive = aliveFlag(), registered = std::move(registered)] {
        if (!*alive || !handshaking_) return;
        if (!registered.ok()) {
          finishHandshake(registered);
          return;
        }
        stepHandshake();
      });
}

void TlsStream::stepHandshake() {
  const TlsProgress step = engine_->handshake();
  // The handshake's records go out whatever came of the step: an alert
  // tells the game why it is dropped.
  flushOutput();
  if (step == TlsProgress::kDone) {
    finishHandshake(Status());
    return;
  }
  // A game that speaks first in plain text is no TLS port; the engine's
  // words for it ("wrong version number") say nothing to a player.
  const bool plain = !head_.empty() && !looksLikeTlsRecord(head_);
  if (step != TlsProgress::kWantInput) {
    std::string why = engine_->failure();
    if (why.empty())
      why = step == TlsProgress::kClosed
                ? "the game closed the connection during the TLS handshake"
                : "the TLS handshake failed";
    if (plain) why = std::string(kGameAnsweredPlain) + " (" + why + ")";
    finishHandshake(Status(Status::Code::kRefused, std::move(why)));
    return;
  }
  if (!failure_.ok()) {
    finishHandshake(lostDuringHandshake(failure_));
  } else if (input_ended_) {
    finishHandshake(Status(
        Status::Code::kIoError,
        plain ? std::string(kGameAnsweredPlain)
              : "the game closed the connection during the TLS handshake"));
  }
}

void TlsStream::finishHandshake(Status result) {
  handshaking_ = false;
  std::function<void(Status)> done = std::move(handshake_done_);
  done(std::move(result));  // may destroy this stream
}

void TlsStream::onBelowData(std::string_view ciphertext) {
  if (handshaking_ && head_.size() < 3)
    head_.append(ciphertext.substr(0, 3 - head_.size()));
  engine_->putInput(ciphertext);
  if (handshaking_)
    stepHandshake();
  else
    pump();
}

void TlsStream::onBelowEnd(const Status& end) {
  if (end.ok()) {
    if (!input_ended_) engine_->inputEnded();
    input_ended_ = true;
  } else if (failure_.ok()) {
    failure_ = end;
  }
  if (handshaking_)
    stepHandshake();
  else
    pump();
}

void TlsStream::pump() {
  if (!started() || closed() || handshaking_) return;
  std::shared_ptr<bool> alive = aliveFlag();
  if (plain_.empty()) plain_.resize(kPlainChunk);
  // An engine gives a record or so per read: the chunk is filled from as
  // many as have come, since a record left in the engine gets no
  // readiness of its own.
  while (!frozen_) {
    std::size_t got = 0;
    TlsProgress step = TlsProgress::kDone;
    while (got < plain_.size()) {
      std::size_t size = 0;
      step = engine_->read(plain_.data() + got, plain_.size() - got, &size);
      if (step != TlsProgress::kDone) break;
      got += size;
    }
    // Reading may answer the game (a key update): that goes out too.
    flushOutput();
    if (got > 0) {
      if (callbacks().on_data)
        callbacks().on_data(std::string_view(plain_.data(), got));
      if (!*alive || closed()) return;
      if (step == TlsProgress::kDone) continue;  // the chunk was full
    }
    if (step == TlsProgress::kDone) continue;
    if (step == TlsProgress::kFailed && failure_.ok())
      failure_ = Status(Status::Code::kIoError, engine_->failure());
    if ((step == TlsProgress::kClosed || input_ended_) && !end_reported_ &&
        failure_.ok()) {
      end_reported_ = true;
      if (callbacks().on_end) callbacks().on_end(Status());
      if (!*alive || closed()) return;
    }
    if (!failure_.ok() && !failure_reported_) {
      failure_reported_ = true;
      if (callbacks().on_end) callbacks().on_end(failure_);
    }
    return;
  }
}

void TlsStream::write(std::string_view bytes) {
  if (closed() || eof_sent_ || !failure_.ok() || bytes.empty()) return;
  if (!engine_->write(bytes)) {
    failure_ = Status(Status::Code::kIoError, engine_->failure());
    pumpSoon();  // reports it
    return;
  }
  flushOutput();
}

void TlsStream::flushOutput() {
  engine_->takeOutput(&out_);
  if (out_.empty()) return;
  below().write(out_);
  out_.clear();
}

void TlsStream::freeze() {
  frozen_ = true;
  below().freeze();
}

void TlsStream::thaw() {
  if (!frozen_) return;
  frozen_ = false;
  below().thaw();
  pumpSoon();  // records the engine held while frozen
}

void TlsStream::writeEof() {
  if (eof_sent_ || closed()) return;
  eof_sent_ = true;
  engine_->close();
  flushOutput();
  below().writeEof();
}

}  // namespace didedudu
