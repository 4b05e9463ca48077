// The qeq tail, the SQL that the player writes after the qeq word, made into
// a subquery so that statements can count or cap the rows that the player's
// own statement yields. A pure function: any thread may call it.
#ifndef DIDEDUDU_QUERY_PLAYER_SQL_H_
#define DIDEDUDU_QUERY_PLAYER_SQL_H_

#include <optional>
#include <string>
#include <string_view>

namespace didedudu {

// The player's statement, "select * from eq " + `tail`, in parentheses, ready
// to stand after FROM: "(select * from eq TAIL\n)". The line break ends a
// trailing "--" comment; a trailing "/*" comment is closed, and statement
// separators at the very end (with only blanks and comments after them) are
// left out, as a single statement would ignore them.
//
// nullopt when the tail would not stay inside the parentheses: it closes a
// parenthesis that it did not open, starts a further statement after a ';',
// or leaves a string or quoted name open. Such a tail is not one valid
// statement on its own either, so whoever runs it unwrapped gets it refused.
// The tail is read by SQL's lexical rules (strings, quoted names, comments)
// but not parsed; it still runs only under the read-only guard.
std::optional<std::string> playerSubquery(std::string_view tail);

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_PLAYER_SQL_H_
