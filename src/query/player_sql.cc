#include "query/player_sql.h"

namespace didedudu {
namespace {

// SQL's white space between tokens.
bool isSqlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// What the tail does outside strings, quoted names and comments.
struct TailScan {
  bool stays_inside = true;
  // Where the statement's text ends: before a closing ';', else the end.
  size_t end = std::string_view::npos;
  bool ends_in_block_comment = false;
};

// Where the quoted token that opens at `at` ends (one past its closing
// character), or npos when it stays open. A doubled quote inside a string
// reads as two strings in a row, which ends in the same place.
size_t quotedEnd(std::string_view tail, size_t at) {
  const char close = tail[at] == '[' ? ']' : tail[at];
  const size_t found = tail.find(close, at + 1);
  return found == std::string_view::npos ? found : found + 1;
}

TailScan scanTail(std::string_view tail) {
  TailScan scan;
  int depth = 0;
  size_t i = 0;
  while (i < tail.size()) {
    const char c = tail[i];
    const char next = i + 1 < tail.size() ? tail[i + 1] : '\0';
    if (isSqlSpace(c)) {
      ++i;
    } else if (c == '-' && next == '-') {
      i = tail.find('\n', i);
    } else if (c == '/' && next == '*') {
      const size_t close = tail.find("*/", i + 2);
      scan.ends_in_block_comment = close == std::string_view::npos;
      i = scan.ends_in_block_comment ? close : close + 2;
    } else {
      // A token: anything after a closing ';' but another ';' starts a
      // further statement.
      if (scan.end != std::string_view::npos && c != ';')
        scan.stays_inside = false;
      if (c == '\'' || c == '"' || c == '`' || c == '[') {
        i = quotedEnd(tail, i);
        if (i == std::string_view::npos) scan.stays_inside = false;
        continue;
      }
      if (c == ';' && scan.end == std::string_view::npos) scan.end = i;
      if (c == '(') ++depth;
      if (c == ')' && --depth < 0) scan.stays_inside = false;
      ++i;
    }
  }
  return scan;
}

}  // namespace

std::optional<std::string> playerSubquery(std::string_view tail) {
  const TailScan scan = scanTail(tail);
  if (!scan.stays_inside) return std::nullopt;
  std::string subquery = "(select * from eq ";
  if (scan.end != std::string_view::npos) {
    subquery += tail.substr(0, scan.end);  // drops any comment after it too
  } else {
    subquery += tail;
    if (scan.ends_in_block_comment) subquery += "*/";
  }
  subquery += "\n)";
  return subquery;
}

}  // namespace didedudu
