// The game's stream with TLS over it: a StreamSocket that carries
// plaintext for the relay and ciphertext on the connection beneath.
#ifndef DIDEDUDU_RELAY_TLS_STREAM_SOCKET_H_
#define DIDEDUDU_RELAY_TLS_STREAM_SOCKET_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "relay/socket_types.h"
#include "relay/stream_socket.h"
#include "tls/tls_engine.h"

namespace didedudu {

// Owns the connected socket beneath and the engine. UI thread only.
//
// The ConnectionRelay runs the handshake (continueHandshake at every event
// of the socket) before it links the socket; from then on the link uses
// it as any StreamSocket. Ciphertext that the connection cannot take at
// once waits here (the socket then watches for writing on its own), and
// plaintext is refused with kWouldBlock while more than kOutputBound
// waits, so memory stays bounded. onEvent, which the relay calls with
// every event before the link sees it, sends what waits.
//
// shutdownSend sends close_notify and then ends sending beneath, once
// what waits has gone. An end of the game's stream without close_notify
// reads as an ordinary end of stream.
class TlsStreamSocket : public StreamSocket {
 public:
  static constexpr std::size_t kOutputBound = 64 * 1024;

  TlsStreamSocket(std::unique_ptr<StreamSocket> stream,
                  std::unique_ptr<TlsEngine> engine);
  ~TlsStreamSocket() override;

  // Drives the handshake on as far as the bytes at hand allow: ok once it
  // is complete, kWouldBlock while it waits for the game, any other code
  // with the reason when it failed (the game refused it or hung up).
  Status continueHandshake();
  const TlsEngine& engine() const { return *engine_; }

  SocketId id() const override { return stream_->id(); }
  std::string peerName() const override { return stream_->peerName(); }
  // Registers the socket beneath; a second call (the link's, after the
  // handshake registered it) does nothing.
  Status startEvents(SocketRole role) override;
  bool peerHasLeft() override { return stream_->peerHasLeft(); }
  std::optional<std::string> peerUser() override { return stream_->peerUser(); }
  void enableKeepAlive() override { stream_->enableKeepAlive(); }
  Expected<std::size_t> receive(char* buffer, std::size_t capacity) override;
  Expected<std::size_t> send(const char* data, std::size_t size) override;
  void shutdownSend() override;
  void setReadInterest(bool wanted) override;
  void setWriteInterest(bool wanted) override;
  void onEvent(SocketEvent event) override;
  // Whether the engine may hold text already taken from the stream: after
  // a receive that filled its buffer or ended the handshake, and while an
  // end read behind text waits for the next receive.
  bool holdsInput() override {
    return records_waiting_ || pending_end_.has_value();
  }

 private:
  // Moves the engine's output to the connection, as far as it takes it.
  // False when the connection failed (send_failure_ says why).
  bool flushOutput();
  // Reads the connection into the engine until it would block or ends.
  // The count of ciphertext added, 0 at the end of the stream, or the
  // receive's failure (kWouldBlock among them).
  Expected<std::size_t> pullInput();
  void updateWriteInterest();

  std::unique_ptr<StreamSocket> stream_;
  std::unique_ptr<TlsEngine> engine_;
  std::string output_;  // ciphertext not yet taken by the connection
  std::size_t output_sent_ = 0;
  std::string input_;  // one receive from the connection
  bool started_ = false;
  bool write_wanted_ = false;
  bool writing_ = false;       // as last told the socket beneath
  bool shut_pending_ = false;  // close_notify queued; shut down once sent
  bool shut_ = false;
  bool input_ended_ = false;
  bool records_waiting_ = false;  // see holdsInput
  // The end of the stream or a failure met after text; the next receive
  // returns it.
  std::optional<Expected<std::size_t>> pending_end_;
  Status send_failure_;  // the connection's, once a send failed
  // The game's first bytes during the handshake, to tell a port without
  // TLS from a handshake that failed.
  std::string head_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TLS_STREAM_SOCKET_H_
