/*
 * Turns the game's partly compressed bytes into plain text for the reader above. Arriving bytes go
 * into the inflater and pump drains them chunk by chunk, while an end from below waits in end_
 * until no input is left. Freezing, thawing and pumping all pass through settleBelow, which holds
 * the stream below back until the reader has caught up.
 */
#include "relay/inflate_stream.h"

#include <utility>

namespace didedudu {

InflateStream::InflateStream(std::unique_ptr<ByteStream> below, bool agreed,
                             RelayThreads& threads)
    : StreamLayer(std::move(below), threads), agreed_(agreed) {}

void InflateStream::onBelowData(std::string_view bytes) {
  if (damaged_ || closed()) return;
  inflater_.take(bytes);
  pump();
}

void InflateStream::onBelowEnd(const Status& end) {
  if (damaged_ || closed()) return;
  // An orderly end may be followed by a break; nothing follows a break.
  if (!end_ || end_->ok()) end_ = end;
  pump();
}

void InflateStream::pump() {
  if (!started() || closed() || damaged_) return;
  // The reader may destroy this stream inside on_data; the shared flag outlives it and must be
  // read before any member.
  std::shared_ptr<bool> alive = aliveFlag();
  while (!frozen_ && inflater_.holdsInput()) {
    plain_.clear();
    const GameStreamInflater::Event event = inflater_.produce(&plain_, kChunk);
    if (event == GameStreamInflater::Event::kStarted && !unasked_told_ &&
        (inflater_.startedOption() != telnet::kCompress2 || !agreed_ ||
         !inflater_.offeredBeforeStart())) {
      unasked_told_ = true;
      if (unasked_) unasked_();
    }
    if (!plain_.empty() && callbacks().on_data) {
      callbacks().on_data(plain_);
      if (!*alive || closed()) return;
    }
    if (event == GameStreamInflater::Event::kDamaged) {
      damaged_ = true;
      settleBelow();
      if (callbacks().on_end)
        callbacks().on_end(
            Status(Status::Code::kCorruption,
                   std::string(kDamaged) + " (" + inflater_.damage() + ")"));
      return;
    }
  }
  settleBelow();
  if (frozen_ || inflater_.holdsInput() || !end_) return;
  // Copied and cleared before the call, so the end is told only once even if the callback leads
  // back into pump.
  const Status end = *end_;
  end_.reset();
  if (callbacks().on_end) callbacks().on_end(end);
}

void InflateStream::settleBelow() {
  const bool freeze = frozen_ || damaged_ || inflater_.holdsInput();
  if (freeze == below_frozen_) return;
  below_frozen_ = freeze;
  if (freeze)
    below().freeze();
  else
    below().thaw();
}

void InflateStream::freeze() {
  frozen_ = true;
  settleBelow();
}

void InflateStream::thaw() {
  if (!frozen_) return;
  frozen_ = false;
  settleBelow();
  // Held input still keeps the stream below frozen here; the later pump drains it and then thaws.
  if (inflater_.holdsInput() || end_) pumpSoon();
}

}  // namespace didedudu
