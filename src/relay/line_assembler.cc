#include "relay/line_assembler.h"

namespace didedudu {
namespace {

// A chunk this short is a key stroke, not a line.
constexpr size_t kKeyStrokeChunk = 4;

}  // namespace

std::optional<std::string> LineAssembler::feed(std::string_view chunk,
                                               bool collect) {
  bool have_key = false;
  char key = 0;
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (scanner_.passesPlainBytes()) {
      // Skip to the next IAC; the first byte skipped is a key when it is
      // data, not part of a subnegotiation.
      const size_t iac = chunk.find(static_cast<char>(telnet::kIac), i);
      if (iac != i && !have_key && !scanner_.inCommand()) {
        have_key = true;
        key = chunk[i];
      }
      if (iac == std::string_view::npos) break;
      i = iac;
    }
    const char c = chunk[i];
    TelnetScanner::Kind kind = scanner_.feed(static_cast<unsigned char>(c));
    if (kind == TelnetScanner::Kind::kData && !have_key) {
      have_key = true;
      key = c;
    }
  }
  // Only the first key of a short chunk counts: two or three keys typed at
  // once are forwarded, but not collected.
  if (!collect || chunk.size() >= kKeyStrokeChunk || !have_key)
    return std::nullopt;
  buffer_ += key;
  if (key != '\r' && key != '\n') return std::nullopt;
  std::string line;
  line.swap(buffer_);
  return line;
}

}  // namespace didedudu
