// The game's stream as received (after TLS), made plain telnet: the parts
// a game compresses (telnet options 86 and 85) are inflated.
#ifndef DIDEDUDU_TELNET_GAME_STREAM_INFLATER_H_
#define DIDEDUDU_TELNET_GAME_STREAM_INFLATER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compress/inflater.h"
#include "telnet/telnet_scanner.h"

namespace didedudu {

// The plain parts pass unchanged; a TelnetScanner follows them. A
// compressed part begins with the byte after a subnegotiation of option 86
// (IAC SB 86 IAC SE) or 85 (IAC SB 85 WILL SE) that the plain part closes,
// whether or not the proxy agreed to it, in the same receive or a later
// one, however the marker is cut; the marker itself passes on (the
// game-side filter keeps it from the client). Inside a compressed part
// such a marker is inflated text like any other. The part ends where its
// deflate stream ends, and what follows is plain again.
//
// Bounded: produce() gives at most `max` bytes per call from one received
// chunk held here, so the caller decides how much exists at a time, and
// takes the next chunk only when holdsInput() is false. A value without
// I/O, one per game link, used on the link's thread.
class GameStreamInflater {
 public:
  enum class Event {
    kNone,     // nothing but text; call again while holdsInput()
    kStarted,  // a compressed part begins after what was just given;
               // startedOption() says by which option
    kEnded,    // the compressed part has ended; plain text follows
    kDamaged,  // the compressed part cannot be read: damage() says why;
               // nothing more is given, and the link is to be closed
  };

  // The next bytes received, normally once holdsInput() is false (taken
  // earlier, they join what waits, which then grows).
  void take(std::string_view received);

  // Appends to *out the next at most `max` bytes of the plain stream,
  // stopping early after a marker, at a compressed part's end, and at
  // damage, which are told. Of a step that finds damage only the whole
  // lines before it are given (what follows its last line end may be
  // damaged text).
  Event produce(std::string* out, std::size_t max);

  // Bytes taken and not yet made plain, or output zlib may still hold.
  bool holdsInput() const;
  bool compressing() const { return compressing_; }
  // After kStarted: whether the game offered option 86 (IAC WILL 86 in its
  // plain text) before this compressed part began.
  bool offeredBeforeStart() const { return offered_; }
  // Whether any compressed part has begun on this stream.
  bool everCompressed() const { return ever_compressed_; }
  // After kStarted: 86 or 85.
  unsigned char startedOption() const { return started_option_; }
  const std::string& damage() const { return damage_; }

  // What came over the wire, and the plain stream made of it.
  std::uint64_t wireBytes() const { return wire_bytes_; }
  std::uint64_t textBytes() const { return text_bytes_; }

 private:
  Event plainPart(std::string* out, std::size_t max);
  Event compressedPart(std::string* out, std::size_t max);

  std::string input_;
  std::size_t at_ = 0;
  TelnetScanner scanner_;
  Inflater inflater_;
  bool compressing_ = false;
  bool ever_compressed_ = false;
  bool offered_ = false;  // IAC WILL 86 in plain text since the last part
  bool damaged_ = false;
  unsigned char started_option_ = 0;
  std::string damage_;
  std::uint64_t wire_bytes_ = 0;
  std::uint64_t text_bytes_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_GAME_STREAM_INFLATER_H_
