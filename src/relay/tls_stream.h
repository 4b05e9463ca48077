// TLS as a layer of the game's stream: ciphertext on the stream below,
// plaintext above.
#ifndef DIDEDUDU_RELAY_TLS_STREAM_H_
#define DIDEDUDU_RELAY_TLS_STREAM_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "relay/relay_threads.h"
#include "relay/stream_layer.h"
#include "tls/tls_engine.h"

namespace didedudu {

// Owns the stream below and the engine; `threads` (borrowed, outlives
// it) runs what must not happen inside a call. UI thread only. See
// StreamLayer for what it shares with the other layers.
//
// handshake() starts the stream below and runs the client handshake; its
// `done` runs once, from the loop, with ok or the reason it failed (the
// game refused it, hung up or broke the connection). The caller then
// decides on trust from engine() and, to use the stream, start()s it like
// any other; text that came with the end of the handshake is delivered
// then. Until the handshake is done nothing else may be called but
// engine(), the destructor and close().
//
// As a ByteStream: its backlog is the stream below's (each write is
// encrypted at once), so the writer's bound holds for the ciphertext.
// freeze() leaves what the engine holds there and freezes the stream
// below. writeEof() sends close_notify and then ends sending below. An
// end of the game's stream without close_notify reads as an ordinary end.
class TlsStream : public StreamLayer {
 public:
  TlsStream(std::unique_ptr<ByteStream> below,
            std::unique_ptr<TlsEngine> engine, RelayThreads& threads);

  void handshake(std::function<void(Status)> done);
  const TlsEngine& engine() const { return *engine_; }

  void write(std::string_view bytes) override;
  void freeze() override;
  void thaw() override;
  void writeEof() override;

 private:
  void onBelowData(std::string_view ciphertext) override;
  void onBelowEnd(const Status& end) override;
  void stepHandshake();
  void finishHandshake(Status result);
  // Hands the engine's plaintext up while not frozen, then any end.
  void pump() override;
  void flushOutput();

  std::unique_ptr<TlsEngine> engine_;
  std::function<void(Status)> handshake_done_;
  bool handshaking_ = false;
  bool frozen_ = false;
  bool input_ended_ = false;  // the stream below ended, in order
  Status failure_;            // the stream below broke, or the engine did
  bool end_reported_ = false;
  bool failure_reported_ = false;
  bool eof_sent_ = false;
  std::string out_;    // the engine's output, handed below at once
  std::string plain_;  // one read's plaintext
  // The game's first bytes during the handshake, to tell a port without
  // TLS from a handshake that failed.
  std::string head_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TLS_STREAM_H_
