// The shared vocabulary of replies: MXP pieces, the list-separator trim
// and the clipboard form of a reply.
#ifndef DIDEDUDU_PRESENT_REPLY_MARKUP_H_
#define DIDEDUDU_PRESENT_REPLY_MARKUP_H_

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
inline constexpr std::string_view kNoMatchesFound = "No matches found";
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

// The clipboard form of a reply: tags removed (a '<' opens a tag, the next
// '>' closes it; a '>' outside a tag, as in "=>", stays), the line mode
// prefix dropped when the result starts with it and is longer than 4 bytes,
// and the four entities of escapeMxp turned back into their characters.
std::string stripMarkup(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_REPLY_MARKUP_H_
