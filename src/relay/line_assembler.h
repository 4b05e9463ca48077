// Collects the key strokes of clients that send each key as a packet of
// its own into lines, which are then offered to the query processor.
#ifndef DIDEDUDU_RELAY_LINE_ASSEMBLER_H_
#define DIDEDUDU_RELAY_LINE_ASSEMBLER_H_

#include <optional>
#include <string>
#include <string_view>

#include "relay/telnet_scanner.h"

namespace didedudu {

// A chunk of fewer than 4 bytes is taken for a key stroke (or two or three
// typed at once): its first data byte is collected, and a CR or LF
// completes the line. Longer chunks are whole lines and are not collected.
// Telnet commands in the client's stream (negotiation, window size) are
// not key strokes: they are tracked across chunks and never collected.
// The buffer is cleared only when a line completes, so it carries an
// unfinished line into the next link. UI thread only; no other state.
class LineAssembler {
 public:
  // Every client chunk goes through here, in order, so that telnet
  // commands are followed. Returns the completed line, its CR or LF
  // included, when this chunk completed one. With `collect` false (the
  // game has echo off: a password is being typed) nothing is collected.
  std::optional<std::string> feed(std::string_view chunk, bool collect);

  const std::string& buffer() const { return buffer_; }
  // A new link starts a new telnet stream; the buffer stays.
  void startStream() { scanner_ = TelnetScanner(); }

 private:
  std::string buffer_;
  TelnetScanner scanner_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LINE_ASSEMBLER_H_
