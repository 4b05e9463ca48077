// Texts that go into SQL: arguments inside string literals, quoted texts.
#ifndef DIDEDUDU_QUERY_SQL_TEXT_H_
#define DIDEDUDU_QUERY_SQL_TEXT_H_

#include <string>
#include <string_view>

namespace didedudu {

// `text` with each apostrophe doubled, as inside an SQL string literal.
std::string doubleApostrophes(std::string_view text);

// The argument of item, details, pops and loads: every byte of `tail` with
// CR and LF left out and each apostrophe doubled, ready to stand inside an
// SQL string literal. LIKE wildcards keep their meaning.
std::string escapeArgument(std::string_view tail);

// `text` as an SQL string literal: in apostrophes, inner ones doubled (what
// SQLite's %Q makes of a text).
std::string sqlQuote(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_SQL_TEXT_H_
