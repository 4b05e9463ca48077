/*
 * Copies text byte by byte, doubling apostrophes for SQL literals or dropping line ends from
 * search words; sqlQuote turns orc's into 'orc''s', and empty text into ''.
 */
#include "query/sql_text.h"

namespace didedudu {

std::string doubleApostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

std::string searchWord(std::string_view tail) {
  std::string kept;
  kept.reserve(tail.size());
  for (char c : tail) {
    if (c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

std::string sqlQuote(std::string_view text) {
  return "'" + doubleApostrophes(text) + "'";
}

}  // namespace didedudu
