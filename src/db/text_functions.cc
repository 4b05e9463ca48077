#include "db/text_functions.h"

#include <sqlite3.h>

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

// Values are at most SQLITE_MAX_LENGTH bytes, so one call stays cheap even
// for the longest text and word.
void holds(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL ||
      sqlite3_value_type(args[1]) == SQLITE_NULL)
    return;  // the result stays NULL
  const std::string_view text = bytesOf(args[0]);
  const std::string_view word = bytesOf(args[1]);
  sqlite3_result_int(context, containsIgnoreAsciiCase(text, word) ? 1 : 0);
}

}  // namespace

bool registerTextFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(
             db, "holds", 2,
             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
             holds, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace didedudu
