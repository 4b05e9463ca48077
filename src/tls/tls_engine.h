// One TLS client session as a pair of byte buffers: ciphertext in from the
// game, plaintext out to the relay, and the other way round. It does no
// I/O of its own; TlsStream moves its bytes over the game's stream.
#ifndef DIDEDUDU_TLS_TLS_ENGINE_H_
#define DIDEDUDU_TLS_TLS_ENGINE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "util/status.h"

namespace didedudu {

// What a step of the engine came to.
enum class TlsProgress {
  kDone,       // the handshake is complete / plaintext was read
  kWantInput,  // nothing more without further ciphertext from the game
  kClosed,     // the game ended the session (close_notify, or its stream
               // ended without one: games do that, and it is taken as an
               // ordinary close)
  kFailed,     // the session is broken; failure() says why
};

// Made by the front end's engine factory for one game connection, owned by
// the TlsStream that drives it, used on the UI thread only. Every
// call returns at once. What a call produces for the game (handshake
// records, encrypted text, close_notify) waits in the engine until
// takeOutput.
class TlsEngine {
 public:
  virtual ~TlsEngine() = default;
  TlsEngine() = default;
  TlsEngine(const TlsEngine&) = delete;
  TlsEngine& operator=(const TlsEngine&) = delete;

  // Starts or continues the client handshake. The certificate is checked
  // but never refused here: the caller decides on trust afterwards, from
  // peerVerified() and peerCertificateDigest().
  virtual TlsProgress handshake() = 0;

  // Ciphertext received from the game, all of it taken.
  virtual void putInput(std::string_view ciphertext) = 0;
  // The game's stream has ended: no more input will come.
  virtual void inputEnded() = 0;

  // Appends the ciphertext waiting to be sent to *out and forgets it.
  virtual void takeOutput(std::string* out) = 0;

  // After the handshake: decrypts up to `capacity` bytes into `buffer`
  // (kDone with *size > 0), or says why it cannot.
  virtual TlsProgress read(char* buffer, std::size_t capacity,
                           std::size_t* size) = 0;
  // After the handshake: encrypts all of `plaintext`. False when the
  // session is broken.
  virtual bool write(std::string_view plaintext) = 0;

  // Queues close_notify; nothing is written after it.
  virtual void close() = 0;

  // Why the last step failed, for the player ("wrong version number").
  virtual std::string failure() const = 0;

  // After the handshake: the SHA-256 of the game's certificate (DER), its
  // 32 bytes as made by the platform's own crypto library, empty when it
  // sent none; and whether its chain verifies against the system's
  // authorities and it names the host that was asked for (ok), or the
  // reason it does not (kRefused).
  virtual std::string peerCertificateDigest() const = 0;
  virtual Status peerVerified() const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TLS_TLS_ENGINE_H_
