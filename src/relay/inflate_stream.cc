#include "relay/inflate_stream.h"

#include <utility>

namespace didedudu {

InflateStream::InflateStream(std::unique_ptr<ByteStream> below, bool agreed,
                             RelayThreads& threads)
    : below_(std::move(below)),
      agreed_(agreed),
      threads_(threads),
      alive_(std::make_shared<bool>(true)) {}

InflateStream::~InflateStream() { *alive_ = false; }

Status InflateStream::start(Callbacks callbacks) {
  if (closed_) return Status(Status::Code::kIoError, "the stream is closed");
  callbacks_ = std::move(callbacks);
  if (!started_) {
    Callbacks below;
    below.on_data = [this](std::string_view bytes) { onBelowData(bytes); };
    below.on_drained = [this] {
      if (callbacks_.on_drained) callbacks_.on_drained();
    };
    below.on_end = [this](const Status& end) { onBelowEnd(end); };
    if (Status started = below_->start(std::move(below)); !started.ok())
      return started;
    started_ = true;
  }
  pumpSoon();
  return Status();
}

void InflateStream::onBelowData(std::string_view bytes) {
  if (damaged_ || closed_) return;
  inflater_.take(bytes);
  pump();
}

void InflateStream::onBelowEnd(const Status& end) {
  if (damaged_ || closed_) return;
  // An orderly end may be followed by a break; nothing follows a break.
  if (!end_ || end_->ok()) end_ = end;
  pump();
}

void InflateStream::pumpSoon() {
  if (pump_pending_) return;
  pump_pending_ = true;
  threads_.postToUiThread([this, alive = alive_] {
    if (!*alive) return;
    pump_pending_ = false;
    pump();
  });
}

void InflateStream::pump() {
  if (!started_ || closed_ || damaged_) return;
  std::shared_ptr<bool> alive = alive_;
  while (!frozen_ && inflater_.holdsInput()) {
    plain_.clear();
    const GameStreamInflater::Event event = inflater_.produce(&plain_, kChunk);
    if (event == GameStreamInflater::Event::kStarted && !unasked_told_ &&
        (inflater_.startedOption() != telnet::kCompress2 || !agreed_ ||
         !inflater_.offeredBeforeStart())) {
      unasked_told_ = true;
      if (unasked_) unasked_();
    }
    if (!plain_.empty() && callbacks_.on_data) {
      callbacks_.on_data(plain_);
      if (!*alive || closed_) return;
    }
    if (event == GameStreamInflater::Event::kDamaged) {
      damaged_ = true;
      settleBelow();
      if (callbacks_.on_end)
        callbacks_.on_end(
            Status(Status::Code::kCorruption,
                   std::string(kDamaged) + " (" + inflater_.damage() + ")"));
      return;
    }
  }
  settleBelow();
  if (frozen_ || inflater_.holdsInput() || !end_) return;
  const Status end = *end_;
  end_.reset();
  if (callbacks_.on_end) callbacks_.on_end(end);
}

void InflateStream::settleBelow() {
  const bool freeze = frozen_ || damaged_ || inflater_.holdsInput();
  if (freeze == below_frozen_) return;
  below_frozen_ = freeze;
  if (freeze)
    below_->freeze();
  else
    below_->thaw();
}

void InflateStream::freeze() {
  frozen_ = true;
  settleBelow();
}

void InflateStream::thaw() {
  if (!frozen_) return;
  frozen_ = false;
  settleBelow();
  if (inflater_.holdsInput() || end_) pumpSoon();
}

void InflateStream::close() {
  if (closed_) return;
  closed_ = true;
  callbacks_ = Callbacks();
  below_->close();
}

}  // namespace didedudu
