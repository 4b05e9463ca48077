// The game's compressed text inflated, as a layer of the game's stream:
// the game's bytes (after TLS) below, plain telnet above.
#ifndef DIDEDUDU_RELAY_INFLATE_STREAM_H_
#define DIDEDUDU_RELAY_INFLATE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "relay/relay_threads.h"
#include "relay/stream_layer.h"
#include "telnet/game_stream_inflater.h"

namespace didedudu {

// Owns the stream below; `threads` (borrowed, outlives it) runs what must
// not happen inside a call. UI thread only. See StreamLayer for what it
// shares with the other layers.
//
// What comes from below goes through a GameStreamInflater: plain parts
// pass as they are, compressed parts are inflated, from the marker that
// starts them however the receives cut it (see there). Each on_data gives
// at most kChunk bytes, made from what one receive brought; while this
// stream is frozen, or holds bytes not yet made plain, the stream below
// is frozen, so however much a receive inflates, what exists at a time
// is bounded by the reader's own bound plus one chunk. Input and output
// have buffers of their own. Nothing recurses per chunk: a thaw continues
// from the loop.
//
// Compressed text that cannot be read ends the stream with a kCorruption
// Status (its message says so); nothing more is read from below. Writes,
// the backlog, writeEof and the rest go to the stream below unchanged.
class InflateStream : public StreamLayer {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;
  static constexpr char kDamaged[] = "the game's compressed text is damaged";

  // `agreed`: the proxy takes the game's offer of option 86 (`game
  // compression`); a compressed part without it, or without the offer,
  // or by option 85, is inflated all the same and told (onUnasked).
  InflateStream(std::unique_ptr<ByteStream> below, bool agreed,
                RelayThreads& threads);

  // Runs, from the loop, the first time the game compresses unasked.
  void onUnasked(std::function<void()> told) { unasked_ = std::move(told); }
  // The bytes that came from below, and the plain stream made of them.
  std::uint64_t wireBytes() const { return inflater_.wireBytes(); }
  std::uint64_t textBytes() const { return inflater_.textBytes(); }
  bool everCompressed() const { return inflater_.everCompressed(); }

  void write(std::string_view bytes) override { below().write(bytes); }
  void freeze() override;
  void thaw() override;
  void writeEof() override { below().writeEof(); }

 private:
  void onBelowData(std::string_view bytes) override;
  void onBelowEnd(const Status& end) override;
  // Hands plain text up while not frozen, then the end once all is out.
  void pump() override;
  // The stream below is read only while this one is and holds nothing.
  void settleBelow();

  const bool agreed_;
  GameStreamInflater inflater_;
  std::function<void()> unasked_;
  bool unasked_told_ = false;
  bool frozen_ = false;
  bool below_frozen_ = false;
  bool damaged_ = false;
  // The end from below not yet told, handed up once the text before it is.
  std::optional<Status> end_;
  std::string plain_;  // one chunk of the plain stream
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_INFLATE_STREAM_H_
