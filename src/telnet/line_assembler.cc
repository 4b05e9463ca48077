#include "telnet/line_assembler.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "query/command_words.h"
#include "telnet/mxp_negotiation.h"

namespace didedudu {
namespace {

// A chunk this short, from a client in character mode, is a key stroke.
constexpr std::size_t kKeyStrokeChunk = 4;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr char kEsc = '\x1b';
constexpr char kBackspace = '\b';
constexpr char kDelete = '\x7f';
constexpr char kEraseLine = '\x15';  // Ctrl-U

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// True when some byte of `word` equals `byte` (each byte of `pattern`).
inline bool hasByte(std::uint64_t word, std::uint64_t pattern) {
  constexpr std::uint64_t kLow = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t x = word ^ pattern;
  return ((x - kLow) & ~x & kHigh) != 0;
}

// The first CR, LF or IAC at or after `from`, or the size. Eight bytes at
// a time while none is in them: bulk client data (pasted or uploaded) runs
// through here, and string_view::find_first_of searched the set per byte.
std::size_t findLineEndOrIac(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kCr = 0x0d0d0d0d0d0d0d0dull;
  constexpr std::uint64_t kLf = 0x0a0a0a0a0a0a0a0aull;
  constexpr std::uint64_t kIacs = 0xffffffffffffffffull;
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (hasByte(word, kCr) || hasByte(word, kLf) || hasByte(word, kIacs)) break;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\xff') break;
  }
  return i;
}

}  // namespace

void LineAssembler::startStream() {
  scanner_ = TelnetScanner();
  character_mode_ = false;
  line_.clear();
  passing_ = false;
  dropping_ = false;
  after_cr_ = false;
  cr_line_ = CrLine::kForwarded;
  escape_ = Escape::kNone;
  forward_.clear();
  command_.clear();
}

void LineAssembler::dropHeld() {
  startStream();
  keys_.clear();
  keys_overflow_ = false;
}

void LineAssembler::feed(std::string_view chunk, bool collect,
                         const ProxySettings& settings,
                         std::vector<ClientPiece>* out) {
  settings_ = &settings;
  open_line_ = kNoLine;
  if (!collect && !line_.empty()) {
    // Echo went off in the middle of a line: what was held goes first.
    forward(line_);
    line_.clear();
    passing_ = true;
  }
  took_keys_ = isKeyStroke(chunk);
  if (took_keys_)
    feedKeyStroke(chunk, collect, out);
  else
    feedLines(chunk, collect, settings, out);
  emitForward(out);
  settings_ = nullptr;
}

void LineAssembler::finish(std::vector<ClientPiece>* out) {
  // A pending command came after the held text.
  forward(line_);
  line_.clear();
  forward(command_);
  command_.clear();
  emitForward(out);
}

bool LineAssembler::isKeyStroke(std::string_view chunk) const {
  if (!character_mode_ || chunk.empty()) return false;
  // Only at the start of a line, with no command pending. The LF or NUL
  // after the CR of typed keys is a key too; after an offered line it is
  // that line's.
  if (!line_.empty() || passing_ || dropping_ || !command_.empty() ||
      scanner_.inCommand() || (after_cr_ && cr_line_ != CrLine::kForwarded))
    return false;
  // The rest of a typed line end.
  if (after_cr_ && (chunk.front() == '\n' || chunk.front() == '\0'))
    return true;
  // Keys of this line are collected: whatever comes is typed among them.
  if (!keys_.empty() || escape_ != Escape::kNone) return true;
  if (chunk.front() == kEsc) return true;  // a function key
  // A short line typed whole ("n" and Enter) is a line.
  return chunk.size() < kKeyStrokeChunk &&
         chunk.find_first_of("\r\n") == std::string_view::npos;
}

void LineAssembler::feedKeyStroke(std::string_view chunk, bool collect,
                                  std::vector<ClientPiece>* out) {
  for (char c : chunk) {
    const auto byte = static_cast<unsigned char>(c);
    bool data = !scanner_.inCommand() && byte != telnet::kIac;
    if (data) {
      scanner_.feed(byte);
      forward(std::string_view(&c, 1));
    } else if (feedCommandByte(byte, out)) {
      data = true;
      forward("\xff\xff");
    }
    if (!data) continue;
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n' || c == '\0') continue;  // the rest of the line end
    }
    if (collect) {
      editKeys(c, out);
    } else if (isLineEnd(c)) {
      // Keys typed while the game echoes (a password) are not collected,
      // but their line end still starts a fresh line.
      keys_.clear();
      keys_overflow_ = false;
      escape_ = Escape::kNone;
      after_cr_ = c == '\r';
      cr_line_ = CrLine::kForwarded;
    }
  }
}

void LineAssembler::editKeys(char key, std::vector<ClientPiece>* out) {
  const auto byte = static_cast<unsigned char>(key);
  switch (escape_) {
    case Escape::kEsc:
      escape_ = key == '[' || key == 'O' ? Escape::kSequence : Escape::kNone;
      if (escape_ == Escape::kSequence) return;
      break;  // ESC and another key: the key counts
    case Escape::kSequence:
      // Parameters and intermediates (0x20-0x3f) go on; a final byte ends
      // it. A line end cuts it short and counts.
      if (byte >= 0x20 && byte <= 0x3f) return;
      escape_ = Escape::kNone;
      if (byte >= 0x40 && byte <= 0x7e) return;
      break;
    case Escape::kNone:
      break;
  }
  if (key == kEsc) {
    escape_ = Escape::kEsc;
    return;
  }
  if (key == kDelete || key == kBackspace) {
    if (!keys_.empty()) keys_.pop_back();
    return;
  }
  if (key == kEraseLine) {
    keys_.clear();
    return;
  }
  if (!isLineEnd(key)) {
    if (keys_.size() < kMaxLineBytes)
      keys_ += key;
    else
      keys_overflow_ = true;
    return;
  }
  std::string line;
  line.swap(keys_);
  line += key;
  if (!keys_overflow_)
    emitLine(ClientPiece::Kind::kKeyLine, ClientPiece::Kind::kKeyQuery,
             std::move(line), out);
  keys_overflow_ = false;
  // An LF or NUL that follows the CR goes to the game as the keys did.
  after_cr_ = key == '\r';
  cr_line_ = CrLine::kForwarded;
}

void LineAssembler::feedLines(std::string_view chunk, bool collect,
                              const ProxySettings& settings,
                              std::vector<ClientPiece>* out) {
  std::size_t i = 0;
  while (i < chunk.size()) {
    const char c = chunk[i];
    if (after_cr_) {
      after_cr_ = false;
      if (command_.empty() && !scanner_.inCommand() &&
          (c == '\n' || c == '\0')) {
        completeCrLine(c, out);
        ++i;
        continue;
      }
    }
    if (!scanner_.inCommand()) {
      // A run of text up to the next line end or IAC.
      const std::size_t end = findLineEndOrIac(chunk, i);
      if (end > i) {
        addText(chunk.substr(i, end - i), collect, settings, out);
        i = end;
        continue;
      }
      if (isLineEnd(c)) {
        endLine(c, collect, out);
        ++i;
        continue;
      }
    }
    // IAC IAC: a data byte 255, part of the line like any other.
    if (feedCommandByte(static_cast<unsigned char>(c), out))
      addText("\xff\xff", collect, settings, out);
    ++i;
  }
}

bool LineAssembler::feedCommandByte(unsigned char byte,
                                    std::vector<ClientPiece>* out) {
  const bool was_data = !scanner_.inCommand();
  const bool was_in_sub = scanner_.inSubnegotiationBody();
  const bool iac_pending = command_.size() == 1;
  const TelnetScanner::Kind kind = scanner_.feed(byte);
  const char c = static_cast<char>(byte);
  if (kind == TelnetScanner::Kind::kData) {
    command_.clear();
    return true;
  }
  if (kind == TelnetScanner::Kind::kOptionVerb) {
    noteOption(scanner_.verb(), byte);
    command_ += c;  // IAC, the verb and now the option
    if (byte == telnet::kMxp)
      emit(ClientPiece::Kind::kMxpOption, std::move(command_), out);
    else if (scanner_.verb() == telnet::kDo &&
             (byte == telnet::kCompress1 || byte == telnet::kCompress2 ||
              byte == telnet::kCompress3))
      emit(ClientPiece::Kind::kCompressionAsked, std::move(command_), out);
    else
      forward(command_);
    command_.clear();
    return false;
  }
  if (was_data || (was_in_sub && byte == telnet::kIac)) {
    // An IAC: in data it may yet be data 255; in a subnegotiation it may
    // end it, or (never ended) begin a command whose verb and option
    // travel with it.
    command_.assign(1, c);
    return false;
  }
  if (iac_pending) {
    // A command in the middle of a held line: the command cannot wait and
    // must not overtake the text before it, so that text goes first and the
    // line is no query.
    if (!line_.empty()) {
      forward(line_);
      line_.clear();
      passing_ = true;
    }
    // IAC and a verb wait for the option.
    if (byte >= telnet::kWill && byte <= telnet::kDont) {
      command_ += c;
      return false;
    }
    forward(command_);
    command_.clear();
  }
  forward(std::string_view(&c, 1));
  return false;
}

void LineAssembler::addText(std::string_view bytes, bool collect,
                            const ProxySettings& settings,
                            std::vector<ClientPiece>* out) {
  if (dropping_) return;
  if (passing_) {
    forward(bytes);
    return;
  }
  line_.append(bytes);
  if (!collect || !mayBecomeQuery(settings, line_)) {
    forward(line_);
    line_.clear();
    passing_ = true;
  } else if (line_.size() > kMaxLineBytes) {
    // Only a query grows this long while held (a beginning of a word is
    // shorter): the game gets none of it, the player an answer.
    line_.clear();
    line_.shrink_to_fit();
    dropping_ = true;
    emit(ClientPiece::Kind::kTooLong, std::string(), out);
  }
}

void LineAssembler::endLine(char line_end, bool collect,
                            std::vector<ClientPiece>* out) {
  after_cr_ = line_end == '\r';
  // Keys typed before a line that came whole are no part of what follows.
  keys_.clear();
  keys_overflow_ = false;
  escape_ = Escape::kNone;
  if (dropping_) {
    dropping_ = false;
    cr_line_ = CrLine::kDropped;
    return;
  }
  if (passing_ || !collect) {
    forward(std::string_view(&line_end, 1));
    passing_ = false;
    cr_line_ = CrLine::kForwarded;
    return;
  }
  std::string line;
  line.swap(line_);
  line += line_end;
  emitLine(ClientPiece::Kind::kLine, ClientPiece::Kind::kQuery, std::move(line),
           out);
  open_line_ = out->size() - 1;
  cr_line_ = out->back().kind == ClientPiece::Kind::kQuery ? CrLine::kOffered
                                                           : CrLine::kHeld;
}

void LineAssembler::completeCrLine(char rest, std::vector<ClientPiece>* out) {
  if (cr_line_ == CrLine::kDropped) return;
  if (open_line_ != kNoLine && open_line_ + 1 == out->size() &&
      forward_.empty() && cr_line_ != CrLine::kForwarded) {
    (*out)[open_line_].bytes += rest;  // the same chunk: one line, one end
  } else if (cr_line_ != CrLine::kOffered) {
    forward(std::string_view(&rest, 1));
  }
}

void LineAssembler::noteOption(unsigned char verb, unsigned char option) {
  if (option != kSuppressGoAhead) return;
  if (verb == telnet::kDo) character_mode_ = true;
  if (verb == telnet::kDont) character_mode_ = false;
}

void LineAssembler::emitForward(std::vector<ClientPiece>* out) {
  if (forward_.empty()) return;
  out->push_back(
      {ClientPiece::Kind::kForward, std::move(forward_), Command::kItem, 0});
  forward_.clear();
}

void LineAssembler::emitLine(ClientPiece::Kind plain, ClientPiece::Kind query,
                             std::string line, std::vector<ClientPiece>* out) {
  const std::optional<MatchedQuery> match =
      settings_ != nullptr ? matchQuery(*settings_, line) : std::nullopt;
  emit(match ? query : plain, std::move(line), out);
  if (!match) return;
  out->back().command = match->command;
  out->back().argument_at = match->argument_at;
}

void LineAssembler::emit(ClientPiece::Kind kind, std::string bytes,
                         std::vector<ClientPiece>* out) {
  emitForward(out);
  out->push_back({kind, std::move(bytes), Command::kItem, 0});
}

}  // namespace didedudu
