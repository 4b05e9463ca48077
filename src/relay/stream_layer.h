// What every layer over a ByteStream shares: the stream below, the wiring
// of its callbacks, and the pump that runs later from the loop.
#ifndef DIDEDUDU_RELAY_STREAM_LAYER_H_
#define DIDEDUDU_RELAY_STREAM_LAYER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "relay/byte_stream.h"
#include "relay/relay_threads.h"

namespace didedudu {

// A ByteStream made of the one below it. Owns the stream below; `threads`
// (borrowed, outlives it) runs the pumps that must not happen inside a
// call. UI thread only.
//
// The layer has the id, peer, backlog, peer check, peer user and
// keep-alive of the stream below. The first start() starts the stream
// below with this layer's own callbacks, unless startBelow() already did
// (a layer with work to do before it is started, as TLS's handshake);
// each start() takes new callbacks and pumps from the loop. From the stream
// below, on_data and on_end reach onBelowData and onBelowEnd, and on_drained is
// handed up once the layer is started. close() drops the callbacks and closes
// the stream below.
//
// Callbacks may destroy the layer: code that calls one and goes on keeps
// a copy of aliveFlag() and looks at it after the call.
class StreamLayer : public ByteStream {
 public:
  ~StreamLayer() override;

  SocketId id() const override { return below_->id(); }
  std::string peerName() const override { return below_->peerName(); }
  Status start(Callbacks callbacks) override;
  std::size_t backlog() const override { return below_->backlog(); }
  void close() override;
  bool peerHasLeft() override { return below_->peerHasLeft(); }
  std::optional<std::string> peerUser() override { return below_->peerUser(); }
  void enableKeepAlive() override { below_->enableKeepAlive(); }

 protected:
  StreamLayer(std::unique_ptr<ByteStream> below, RelayThreads& threads);

  // Starts the stream below with this layer's callbacks; start() then
  // leaves it be, whatever came of it.
  Status startBelow();
  // Hands what the layer holds up; runs from on_data and on_end below, and
  // from the loop after pumpSoon().
  virtual void pump() = 0;
  // One pump from the loop, however often asked before it runs.
  void pumpSoon();
  virtual void onBelowData(std::string_view bytes) = 0;
  virtual void onBelowEnd(const Status& end) = 0;

  // False once the layer is destroyed.
  const std::shared_ptr<bool>& aliveFlag() const { return alive_; }

  ByteStream& below() { return *below_; }
  RelayThreads& threads() { return threads_; }
  // Empty once closed.
  const Callbacks& callbacks() const { return callbacks_; }
  // start() has succeeded.
  bool started() const { return started_; }
  bool closed() const { return closed_; }

 private:
  std::unique_ptr<ByteStream> below_;
  RelayThreads& threads_;
  Callbacks callbacks_;
  bool started_ = false;
  bool closed_ = false;
  std::shared_ptr<bool> alive_;
  bool below_started_ = false;
  bool pump_pending_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_STREAM_LAYER_H_
