#include "relay/log_redaction.h"

#include "util/ascii_text.h"

namespace didedudu {
namespace {

constexpr std::string_view kConnect = "connect ";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One line, its line end not included.
void redactLine(std::string_view line, std::string* out) {
  if (line.size() <= kConnect.size() ||
      !equalsIgnoreAsciiCase(line.substr(0, kConnect.size()), kConnect)) {
    out->append(line);
    return;
  }
  std::size_t i = kConnect.size();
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

std::string redactConnectLines(std::string_view text) {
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
  const std::size_t newline = chunk.find_last_of("\r\n");
  if (newline != std::string_view::npos) {
    tail_.clear();
    chunk.remove_prefix(newline + 1);
  }
  tail_.append(chunk);
  if (tail_.size() > kKeep) tail_.erase(0, tail_.size() - kKeep);
}

bool PasswordPromptWatch::prompting() const {
  std::string_view text = tail_;
  // Trailing blanks and telnet commands (IAC GA, IAC EOR, IAC WILL ECHO).
  for (;;) {
    if (!text.empty() && (isBlank(text.back()) || text.back() == '\0')) {
      text.remove_suffix(1);
      continue;
    }
    const std::size_t iac = text.rfind('\xff');
    if (iac != std::string_view::npos && text.size() - iac <= 3) {
      text.remove_suffix(text.size() - iac);
      continue;
    }
    break;
  }
  for (std::string_view word : {"password:", "password"}) {
    if (text.size() >= word.size() &&
        equalsIgnoreAsciiCase(text.substr(text.size() - word.size()), word))
      return true;
  }
  return false;
}

}  // namespace didedudu
