/*
 * Connects a layer to the stream below: data and ends go to the derived class, drained signals
 * straight up to the user's callbacks. Pumps are posted to the UI thread with a shared flag, so
 * one that outlives the layer does nothing.
 */
#include "relay/stream_layer.h"

#include <utility>

namespace didedudu {

StreamLayer::StreamLayer(std::unique_ptr<ByteStream> below,
                         RelayThreads& threads)
    : below_(std::move(below)),
      threads_(threads),
      alive_(std::make_shared<bool>(true)) {}

StreamLayer::~StreamLayer() { *alive_ = false; }

Status StreamLayer::startBelow() {
  below_started_ = true;
  Callbacks below;
  below.on_data = [this](std::string_view bytes) { onBelowData(bytes); };
  below.on_drained = [this] {
    if (started_ && callbacks_.on_drained) callbacks_.on_drained();
  };
  below.on_end = [this](const Status& end) { onBelowEnd(end); };
  return below_->start(std::move(below));
}

Status StreamLayer::start(Callbacks callbacks) {
  if (closed_) return Status(Status::Code::kIoError, "the stream is closed");
  callbacks_ = std::move(callbacks);
  if (!below_started_) {
    if (Status started = startBelow(); !started.ok()) {
      below_started_ = false;  // a later start() tries again
      return started;
    }
  }
  started_ = true;
  // The layer may already hold input from before start(), which the stream below will not announce
  // again.
  pumpSoon();
  return Status();
}

void StreamLayer::pumpSoon() {
  if (pump_pending_) return;
  pump_pending_ = true;
  threads_.postToUiThread([this, alive = alive_] {
    if (!*alive) return;
    // Cleared before pump(), so a pumpSoon() made inside it posts another run; afterwards a
    // callback may have destroyed the layer.
    pump_pending_ = false;
    pump();
  });
}

void StreamLayer::close() {
  if (closed_) return;
  closed_ = true;
  callbacks_ = Callbacks();
  below_->close();
}

}  // namespace didedudu
