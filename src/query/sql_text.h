// Texts that go into SQL: search words, quoted texts. Pure functions of
// their arguments: any thread may call them.
#ifndef DIDEDUDU_QUERY_SQL_TEXT_H_
#define DIDEDUDU_QUERY_SQL_TEXT_H_

#include <string>
#include <string_view>

namespace didedudu {

// `text` with each apostrophe doubled, as inside an SQL string literal.
std::string doubleApostrophes(std::string_view text);

// The search word of item, details, pops and loads: every byte of `tail`
// with CR and LF left out. It is bound as a parameter and matched as a
// plain substring, so '%', '_' and quotes stand for themselves.
std::string searchWord(std::string_view tail);

// `text` as an SQL string literal: in apostrophes, inner ones doubled (what
// SQLite's %Q makes of a text).
std::string sqlQuote(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_SQL_TEXT_H_
