// The present floor writes what the player reads: the item summary line,
// the detailed item view, the lists of replies, and this shared vocabulary
// of replies (MXP pieces and links, the escaping of data, the clipboard form
// of a reply). Builds on db (rows and their columns) and util; reads no
// setting and runs no statement.
#ifndef DIDEDUDU_PRESENT_REPLY_MARKUP_H_
#define DIDEDUDU_PRESENT_REPLY_MARKUP_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace didedudu {

// Puts the rest of the current line into MXP secure mode, in which clients
// honour <send>. Replies with links begin with it (or place it before each
// link).
inline constexpr std::string_view kLineModePrefix = "\x1b[1z";
inline constexpr std::string_view kBoldItalic = "<b><i>";
inline constexpr std::string_view kEndBoldItalic = "</i></b>";
inline constexpr std::string_view kMaroon = "<color maroon>";
inline constexpr std::string_view kTeal = "<color teal>";
inline constexpr std::string_view kAqua = "<color aqua>";
inline constexpr std::string_view kEndColor = "</color>";
inline constexpr std::string_view kQueryError = "Query error: ";
inline constexpr std::string_view kNoMatchesFound = "No matches found\n";
inline constexpr std::string_view kNoMatches = "no matches\n";

// Removes the last character of *reply when it equals `c`; otherwise
// leaves *reply alone. Callers trim a trailing ", " by calling it with ' '
// and then with ','.
void dropTrailingChar(std::string* reply, char c);

// Escapes data (names, descriptions, creatures) for insertion into an MXP
// reply, so that it can neither end a link's quoted command early nor open
// a tag of its own: & < > " become &amp; &lt; &gt; &quot;. Plain replies
// never pass through this.
std::string escapeMxp(std::string_view text);

// Appends escapeMxp(text) to *out when `mxp`, else `text` as it is.
void appendData(std::string* out, std::string_view text, bool mxp);

// Appends the pieces of a reply to *reply: data escaped in MXP mode (as
// appendData), the program's own words as they are.
struct ReplyWriter {
  std::string* reply;
  bool mxp;
  void data(std::string_view text) const { appendData(reply, text, mxp); }
  void text(std::string_view words) const { *reply += words; }
};

// Appends an MXP link, <send "COMMANDS" "HINTS">TEXT</send>. One command
// makes a single link; several make a menu and are joined by '|', as must
// be the tooltip and the one caption per command that `hints` then holds.
// The commands and the text are data and go in escaped; the hints are the
// program's own literals and go in as they are.
void appendSendLink(std::string* out,
                    std::initializer_list<std::string_view> commands,
                    std::string_view hints, std::string_view text);

// The clipboard form of a reply: tags removed (a '<' opens a tag, the next
// '>' closes it; a '>' outside a tag, as in "=>", stays); then, when the
// result starts with ESC and is longer than the line mode prefix, its first
// four bytes dropped (whatever follows the ESC: only the prefix is expected
// there); and the four entities of escapeMxp turned back into their
// characters.
std::string stripMarkup(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_REPLY_MARKUP_H_
