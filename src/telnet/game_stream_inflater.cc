/*
 * Turns a received byte stream that switches between plain telnet and deflate into plain telnet, a
 * bounded piece at a time. take() queues bytes in input_, and produce() hands them to plainPart()
 * or compressedPart() as compressing_ says, both moving the shared position at_. A closing marker
 * sets compressing_ and the end of the deflate data clears it. Damage is final: later bytes are
 * only counted.
 */
#include "telnet/game_stream_inflater.h"

#include <algorithm>

namespace didedudu {

void GameStreamInflater::take(std::string_view received) {
  wire_bytes_ += received.size();
  if (damaged_) return;
  // Normally all was made plain before; a caller that could not wait has
  // the rest kept in front of the new bytes.
  input_.erase(0, at_);
  at_ = 0;
  input_.append(received.data(), received.size());
}

bool GameStreamInflater::holdsInput() const {
  if (damaged_) return false;
  // With all input consumed the inflater can still hold output that did not fit in the caller's
  // room, so an empty input_ alone does not mean done.
  return at_ < input_.size() || (compressing_ && inflater_.mayHoldOutput());
}

GameStreamInflater::Event GameStreamInflater::produce(std::string* out,
                                                      std::size_t max) {
  if (damaged_) return Event::kDamaged;
  const std::size_t before = out->size();
  const Event event =
      compressing_ ? compressedPart(out, max) : plainPart(out, max);
  // Counted after compressedPart() has trimmed *out, so text discarded on damage is not included.
  text_bytes_ += out->size() - before;
  return event;
}

GameStreamInflater::Event GameStreamInflater::plainPart(std::string* out,
                                                        std::size_t max) {
  std::size_t room = max;
  while (room > 0 && at_ < input_.size()) {
    if (scanner_.passesPlainBytes()) {
      // Up to the next IAC nothing can start a compressed part.
      std::size_t iac = input_.find(static_cast<char>(telnet::kIac), at_);
      if (iac == std::string::npos) iac = input_.size();
      const std::size_t run = std::min(iac - at_, room);
      // Zero when at_ stands on the IAC itself, which then goes through the scanner below.
      if (run > 0) {
        out->append(input_, at_, run);
        at_ += run;
        room -= run;
        continue;
      }
    }
    const char c = input_[at_++];
    *out += c;
    --room;
    const auto byte = static_cast<unsigned char>(c);
    if (scanner_.feed(byte) == TelnetScanner::Kind::kOptionVerb &&
        byte == telnet::kCompress2)
      offered_ = scanner_.verb() == telnet::kWill;
    const int option = scanner_.subOption();
    if (scanner_.endedSubnegotiation() &&
        (option == telnet::kCompress2 || option == telnet::kCompress1)) {
      compressing_ = true;
      ever_compressed_ = true;
      started_option_ = static_cast<unsigned char>(option);
      inflater_.start();
      // Stops at once, since the bytes from at_ on are deflate data and must not reach the
      // scanner.
      return Event::kStarted;
    }
  }
  return Event::kNone;
}

GameStreamInflater::Event GameStreamInflater::compressedPart(std::string* out,
                                                             std::size_t max) {
  std::string_view in(input_.data() + at_, input_.size() - at_);
  const std::size_t before = out->size();
  out->resize(before + max);
  std::size_t written = 0;
  const Inflater::Result result =
      inflater_.inflate(&in, out->data() + before, max, &written);
  // The inflater shortens `in` from the front: of 100 bytes with 30 left, at_ becomes 70.
  at_ = input_.size() - in.size();
  out->resize(before + written);
  switch (result) {
    case Inflater::Result::kRoomFull:
    case Inflater::Result::kNeedInput:
      return Event::kNone;
    case Inflater::Result::kEnd:
      compressing_ = false;
      return Event::kEnded;
    case Inflater::Result::kDamaged:
      break;
  }
  // What the failing step made after its last line end may be garbage
  // already; the whole lines before it are the game's.
  const std::size_t line_end = out->rfind('\n');
  // rfind also sees text the caller already had, hence the check against before. With before 10, a
  // line end at 24 keeps 25 bytes, one at 6 keeps 10.
  out->resize(line_end == std::string::npos || line_end < before
                  ? before
                  : line_end + 1);
  damaged_ = true;
  damage_ = inflater_.error();
  input_.clear();
  at_ = 0;
  return Event::kDamaged;
}

}  // namespace didedudu
