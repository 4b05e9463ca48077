#include "db/text_functions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "util/ascii_text.h"

namespace didedudu {
namespace {

std::string_view bytesOf(sqlite3_value* value) {
  // Text first, then its length: asking for the length first may convert.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, sqlite3_value_bytes(value))
              : std::string_view();
}

// containsIgnoreAsciiCase, with the word folded once and its first byte
// looked for before anything else is compared: this runs for every row of
// every search.
bool holdsFolded(std::string_view text, std::string_view folded) {
  if (folded.empty()) return true;
  if (folded.size() > text.size()) return false;
  const char first = folded[0];
  const size_t last_start = text.size() - folded.size();
  for (size_t start = 0; start <= last_start; ++start) {
    if (asciiLower(text[start]) != first) continue;
    size_t i = 1;
    while (i < folded.size() && asciiLower(text[start + i]) == folded[i]) ++i;
    if (i == folded.size()) return true;
  }
  return false;
}

// Values are at most SQLITE_MAX_LENGTH bytes, so one call stays cheap even
// for the longest text and word.
void holds(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL ||
      sqlite3_value_type(args[1]) == SQLITE_NULL)
    return;  // the result stays NULL
  const std::string_view text = bytesOf(args[0]);
  const std::string_view word = bytesOf(args[1]);
  // Words are short (longer ones never reach here from the queries).
  char buffer[256];
  std::string folded_long;
  char* folded = buffer;
  if (word.size() > sizeof buffer) {
    folded_long.resize(word.size());
    folded = folded_long.data();
  }
  for (size_t i = 0; i < word.size(); ++i) folded[i] = asciiLower(word[i]);
  sqlite3_result_int(context,
                     holdsFolded(text, std::string_view(folded, word.size())));
}

}  // namespace

bool registerTextFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(
             db, "holds", 2,
             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
             holds, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace didedudu
