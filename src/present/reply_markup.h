// The present floor writes what the player reads: the item summary line,
// the detailed item view, the lists of replies, and this shared vocabulary
// of replies (MXP pieces and links, the escaping of data, the clipboard form
// of a reply). Builds on db (rows and their columns) and util; reads no
// setting and runs no statement. Every function of the floor writes only
// the reply it is handed and borrows its views for the call: any thread
// may call them, one reply per thread at a time.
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

// Escapes text for an MXP reply, so that it can neither end a link's
// quoted command early nor open a tag or an entity of its own: & < > "
// become &amp; &lt; &gt; &quot;.
std::string escapeMxp(std::string_view text);

// How much of one data value a reply shows, in bytes as written (escaped in
// MXP mode): twice the longest value of the data set, and small enough that
// no reply comes near 64 KiB however long a user data file's values are.
inline constexpr size_t kMaxDataBytes = 512;

// Appends data (names, descriptions, creatures, any value of the database)
// to *out: without its control bytes, escaped (escapeMxp) when `mxp`, and
// cut after kMaxDataBytes, never inside an entity. Every reply writes its
// data through this, in both modes.
void appendData(std::string* out, std::string_view text, bool mxp);

// Appends the pieces of a reply to *reply: data through appendData, the
// program's own words as they are.
struct ReplyWriter {
  std::string* reply;
  bool mxp;
  void data(std::string_view text) const { appendData(reply, text, mxp); }
  void text(std::string_view words) const { *reply += words; }
};

// What goes before a link: nothing (the reply's line already began with
// the line mode prefix) or the prefix itself, right before the link.
enum class LinkPrefix { kNone, kLineMode };

// Appends an MXP link, <send "COMMANDS" "HINTS">TEXT</send>, after
// `prefix`. One command makes a single link; several make a menu and are
// joined by '|', as must be the tooltip and the one caption per command
// that `hints` then holds. The commands and the text are data (appendData);
// the hints are the program's own literals and go in as they are.
//
// A command that holds '|' itself would add entries to the menu, so then
// neither prefix nor link is written, only the text (as data), and the
// result is false. (An entity for the bar would not do: clients differ in
// whether they decode entities before they split the menu.)
bool appendSendLink(std::string* out,
                    std::initializer_list<std::string_view> commands,
                    std::string_view hints, std::string_view text,
                    LinkPrefix prefix = LinkPrefix::kNone);

// The clipboard form of a reply: tags removed (a '<' opens a tag, the next
// '>' closes it; a '>' outside a tag, as in "=>", stays); then, when the
// result starts with ESC and is longer than the line mode prefix, its first
// four bytes dropped (whatever follows the ESC: only the prefix is expected
// there); and the four entities of escapeMxp turned back into their
// characters.
std::string stripMarkup(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_REPLY_MARKUP_H_
