#include "relay/log_redaction.h"

#include "relay/traffic_log.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// The command words whose arguments are secrets, for a line that begins
// with the word and a blank (any letter case). A login keeps its name.
struct SecretCommand {
  std::string_view word;
  bool keeps_name;
};
constexpr SecretCommand kSecretCommands[] = {
    {"connect", true},        // MUSH, MUX, MOO: connect NAME SECRET
    {"@password", false},     // MUSH: @password OLD=NEW
    {"@newpassword", false},  // MUSH: @newpassword NAME=PASS
    {"password", false},      // the common game form: password OLD NEW
};

// The command whose word is `word` (any case), or nullptr.
const SecretCommand* secretCommand(std::string_view word) {
  for (const SecretCommand& command : kSecretCommands)
    if (equalsIgnoreAsciiCase(word, command.word)) return &command;
  return nullptr;
}

// Whether some command's word begins with `prefix` (lower case).
bool beginsSecretCommand(std::string_view prefix) {
  for (const SecretCommand& command : kSecretCommands)
    if (command.word.substr(0, prefix.size()) == prefix) return true;
  return false;
}

// One line, its line end not included.
void redactLine(std::string_view line, std::string* out) {
  std::size_t word_end = 0;
  while (word_end < line.size() && !isBlank(line[word_end])) ++word_end;
  const SecretCommand* command = secretCommand(line.substr(0, word_end));
  if (command == nullptr || word_end == line.size()) {
    out->append(line);
    return;
  }
  if (!command->keeps_name) {
    out->append(line.substr(0, word_end));
    return;
  }
  std::size_t i = word_end + 1;
  while (i < line.size() && isBlank(line[i])) ++i;
  std::size_t name_end;
  if (i < line.size() && line[i] == '"') {  // a quoted name with blanks
    const std::size_t close = line.find('"', i + 1);
    name_end = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    name_end = i;
    while (name_end < line.size() && !isBlank(line[name_end])) ++name_end;
  }
  out->append(line.substr(0, name_end));
}

}  // namespace

std::string redactSecretLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    redactLine(text.substr(start, end - start), &out);
    std::size_t next = end;
    while (next < text.size() &&
           (text[next] == '\r' || text[next] == '\n' || text[next] == '\0'))
      ++next;
    out.append(text.substr(end, next - end));
    start = next;
  }
  return out;
}

void PasswordPromptWatch::feedGameText(std::string_view chunk) {
  for (char c : chunk) {
    const auto byte = static_cast<unsigned char>(c);
    // Plain bytes outside a command bypass the scanner, which only needs to see what an IAC
    // begins.
    if (scanner_.inCommand() || byte == telnet::kIac) {
      // A telnet command is no text; IAC IAC is a byte 255.
      if (scanner_.feed(byte) == TelnetScanner::Kind::kData) feedText(c);
      continue;
    }
    feedText(c);
  }
}

void PasswordPromptWatch::feedText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kEsc:
      if (c == '[') {
        escape_ = Escape::kCsi;
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        escape_ = Escape::kString;
      } else {
        escape_ = Escape::kNone;  // a two-byte sequence
      }
      return;
    case Escape::kCsi:
      if (byte >= 0x40 && byte <= 0x7e) escape_ = Escape::kNone;
      // A CR or LF goes on to the line-end code below, so a broken-off sequence still clears the
      // old tail.
      if (c != '\r' && c != '\n') return;
      escape_ = Escape::kNone;  // a line end cuts it short
      break;
    case Escape::kString:
      if (c == '\a') escape_ = Escape::kNone;
      if (c == '\x1b') escape_ = Escape::kStringEsc;
      return;
    case Escape::kStringEsc:
      escape_ = c == '\\' ? Escape::kNone : Escape::kString;
      return;
  }
  if (c == '\r' || c == '\n') {
    tail_.clear();
    return;
  }
  if (c == '\x1b') {
    escape_ = Escape::kEsc;
    return;
  }
  if (byte < 0x20 && c != '\t') return;  // other controls show nothing
  if (c == '\x7f') return;
  tail_ += c;
  // Trimmed only past 128 characters, back to the last 64, so a long line does not shift the
  // string on each byte.
  if (tail_.size() > 2 * kKeep) tail_.erase(0, tail_.size() - kKeep);
}

bool PasswordPromptWatch::prompting() const {
  std::string_view text = tail_;
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  for (std::string_view word : {"password:", "password"}) {
    if (text.size() >= word.size() &&
        equalsIgnoreAsciiCase(text.substr(text.size() - word.size()), word))
      return true;
  }
  return false;
}

std::string ClientLogRedaction::clientRecord(std::string_view chunk,
                                             bool game_echoes) {
  // Taken before any byte is read, since a line end in this chunk clears the prompt it answers.
  const bool secret = game_echoes || hidden_line_ || prompt_.prompting();
  std::string kept;
  if (!secret) kept.reserve(chunk.size());
  bool ended = false;       // a line ended in this chunk
  bool text_after = false;  // and a new one began after it
  for (char c : chunk) {
    const auto byte = static_cast<unsigned char>(c);
    if (iac_pending_) {
      // IAC IAC is a byte 255 of the line; IAC and anything else a command.
      iac_pending_ = false;
      if (scanner_.feed(byte) == TelnetScanner::Kind::kData) {
        // A scratch string, because feedData may drop the byte; if kept, it is logged doubled, as
        // it came.
        std::string data;
        feedData(c, &data);
        if (!data.empty()) kept += "\xff\xff";
        text_after = true;
      } else {
        kept += '\xff';
        kept += c;
      }
      continue;
    }
    if (scanner_.inCommand() || byte == telnet::kIac) {
      // An IAC that opens a command is held back, even into the next chunk, until the following
      // byte shows its meaning.
      iac_pending_ = !scanner_.inCommand();
      scanner_.feed(byte);
      if (!iac_pending_) kept += c;  // commands are no part of the line
      continue;
    }
    if (feedData(c, &kept)) {
      ended = true;
      text_after = false;
    } else if (c != '\0') {
      text_after = true;
    }
  }
  last_secret_ = secret;
  if (ended) prompt_.answered();
  // A secret line goes on into the next chunk unless it ended here; while
  // the game echoes, a line begun after it is a secret too.
  hidden_line_ = secret && (game_echoes ? (!ended || text_after) : !ended);
  if (secret) return kHiddenInput;
  return kept;
}

bool ClientLogRedaction::feedData(char c, std::string* out) {
  if (c == '\r' || c == '\n') {
    if (out != nullptr) *out += c;
    login_ = Login::kWord;
    word_.clear();
    return true;
  }
  bool keep = true;
  switch (login_) {
    case Login::kWord:
      if (word_.empty() && c == '\0') break;  // the NUL of a CR NUL line end
      if (isBlank(c)) {
        const SecretCommand* command = secretCommand(word_);
        if (command == nullptr) {
          login_ = Login::kOther;
        } else if (command->keeps_name) {
          login_ = Login::kBlanks;
        } else {
          login_ = Login::kSecret;
          keep = false;
        }
        break;
      }
      word_ += asciiLower(c);
      if (!beginsSecretCommand(word_)) login_ = Login::kOther;
      break;
    case Login::kBlanks:
      if (c == '"')
        login_ = Login::kQuotedName;
      else if (!isBlank(c))
        login_ = Login::kName;
      break;
    case Login::kName:
      if (isBlank(c)) {
        login_ = Login::kSecret;
        keep = false;
      }
      break;
    case Login::kQuotedName:
      if (c == '"') login_ = Login::kSecret;
      break;
    case Login::kSecret:
      keep = false;
      break;
    case Login::kOther:
      break;
  }
  if (keep && out != nullptr) *out += c;
  return false;
}

}  // namespace didedudu
