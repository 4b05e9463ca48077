/*
 * Checks the helpers that put data into replies: removing and escaping markup, appending filtered
 * data, writing send links, and joining list entries under a size limit. Most tests loop over a
 * local table and attach the case name to each failure. The helpers append to a string owned by
 * the caller, so many cases start from "x" or a header to show that earlier text survives. A
 * SeparatedList takes its entries through add and is closed by one finish, which writes the note
 * on what was left out.
 */
#include "present/reply_markup.h"

#include <gtest/gtest.h>

#include "present/separated_list.h"

namespace didedudu {
namespace {

// A tag runs from '<' to the next '>', so the '>' of "=>" stays, while an unclosed '<' takes the
// rest of the text with it. The line mode prefix is dropped just at the start, and not when it is
// the whole text.
TEST(StripMarkupTest, Cases) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"prefix alone stays", "\x1b[1z", "\x1b[1z"},
      {"prefix dropped", "\x1b[1zab", "ab"},
      {"arrow kept", "<color maroon>=></color>", "=>"},
      {"item list header",
       "\x1b[1z<color maroon><b><i>3 items:</i></b></color> x", "3 items: x"},
      {"prefix inside keeps its escape", "a \x1b[1z<send \"x\">b</send>",
       "a \x1b[1zb"},
      {"entities decoded",
       "<send \"pops a &quot;q&quot;\">&lt;&amp;&gt;</send>", "<&>"},
      {"other ampersands stay", "&nbsp; & &amp", "&nbsp; & &amp"},
      {"unclosed tag drops the rest", "a<b", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripMarkup(c.in), c.out) << c.name;
}

TEST(DropTrailingCharTest, Cases) {
  const struct {
    const char* name;
    std::string in;
    // Applied from left to right, each removing at most one character.
    std::vector<char> drops;
    std::string out;
  } cases[] = {
      {"comma alone on ', ' changes nothing", "a, ", {','}, "a, "},
      {"blank then comma", "a, ", {' ', ','}, "a"},
      {"lone blank", "a ", {' ', ','}, "a"},
      {"lone comma", "a,", {' ', ','}, "a"},
      {"empty stays empty", "", {' '}, ""},
      {"only the last char", "a  ", {' '}, "a "},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    // The order decides the result: on "a, " dropping the blank first exposes the comma, giving
    // "a", whereas a comma tried first finds the blank and changes nothing.
    for (char d : c.drops) dropTrailingChar(&s, d);
    EXPECT_EQ(s, c.out) << c.name;
  }
}

// Were the ampersand replaced last, it would also hit the entities just written, and a quote would
// end up as "&amp;quot;".
TEST(EscapeMxpTest, EscapesTheFourCharactersAmpersandFirst) {
  EXPECT_EQ(escapeMxp("a \"b\" <c> &amp;"),
            "a &quot;b&quot; &lt;c&gt; &amp;amp;");
  // One pass of stripping undoes exactly one pass of escaping, so an entity that was already in
  // the data comes back as typed.
  EXPECT_EQ(stripMarkup(escapeMxp("a \"b\" <c> &amp;")), "a \"b\" <c> &amp;");
}

TEST(AppendSendLinkTest, SingleAndMenuLinks) {
  std::string out = "x";
  appendSendLink(&out, {"loads a \"q\" <b>"}, "also loads?", "a & b");
  EXPECT_EQ(out,
            "x<send \"loads a &quot;q&quot; &lt;b&gt;\" \"also loads?\">a "
            "&amp; b</send>");
  out.clear();
  // Two commands are joined by a bar into a menu. The hint is passed with its own bars already in
  // place.
  appendSendLink(&out, {"pops a", "details b"},
                 "who loads?|who loads?|detailed view", "b");
  EXPECT_EQ(out,
            "<send \"pops a|details b\" \"who loads?|who loads?|detailed "
            "view\">b</send>");
}

TEST(AppendDataTest, ControlBytesGoEscapingInMxpOnly) {
  const struct {
    const char* name;
    std::string in;
    std::string plain;
    // The control byte case gives its length, 8, because the zero byte would otherwise end the
    // literal. Its "b" is added separately, as "\x7fb" would read as one longer hex escape.
    std::string mxp;
  } cases[] = {
      {"as it is", "a sword", "a sword", "a sword"},
      {"markup characters", "<b> & \"q\"", "<b> & \"q\"",
       "&lt;b&gt; &amp; &quot;q&quot;"},
      {"secure mode switch", "\x1b[1z<send>\x1b[7z", "[1z<send>[7z",
       "[1z&lt;send&gt;[7z"},
      {"every control byte and DEL",
       std::string("a\x00\x01\t\n\r\x1f\x7f", 8) + "b", "ab", "ab"},
      {"bytes above 0x7f stay", "caf\xe9 \x80\xff", "caf\xe9 \x80\xff",
       "caf\xe9 \x80\xff"},
  };
  for (const auto& c : cases) {
    std::string plain = "x", mxp = "x";
    appendData(&plain, c.in, false);
    appendData(&mxp, c.in, true);
    EXPECT_EQ(plain, "x" + c.plain) << c.name;
    EXPECT_EQ(mxp, "x" + c.mxp) << c.name;
  }
}

TEST(AppendDataTest, LongValuesAreCutWholeEntitiesOnly) {
  std::string out;
  appendData(&out, std::string(5000, 'a'), false);
  EXPECT_EQ(out, std::string(kMaxDataBytes, 'a'));
  // 102 entities of five bytes fill 510; the next one would not fit.
  out.clear();
  // The limit counts bytes after escaping, so 200 input bytes are already too many here.
  appendData(&out, std::string(200, '&'), true);
  EXPECT_EQ(out.size(), 510u);
  EXPECT_EQ(out.substr(out.size() - 5), "&amp;");
  // Control bytes take no room.
  out.clear();
  // The 600 escape bytes are dropped before counting, so "ok" still gets in although it lies
  // beyond the limit in the input.
  appendData(&out, std::string(600, '\x1b') + "ok", true);
  EXPECT_EQ(out, "ok");
}

TEST(AppendSendLinkTest, ABarInACommandLeavesTheTextUnlinked) {
  const struct {
    const char* name;
    std::vector<std::string> commands;
  } cases[] = {
      {"in the one command", {"loads a|quit"}},
      {"in the first of a menu", {"pops a zz|say pwned|x", "details b"}},
      {"in the second of a menu", {"pops a", "details zzpipe a|quit|b"}},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    // Commands are passed as a braced list, whose length is fixed in the source, so one and two
    // commands need separate calls. A case with more than two would have the rest ignored.
    const bool linked =
        c.commands.size() == 1
            ? appendSendLink(&out, {c.commands[0]}, "who", "t|<x>",
                             LinkPrefix::kLineMode)
            : appendSendLink(&out, {c.commands[0], c.commands[1]},
                             "who loads?|who loads?|detailed view", "t|<x>",
                             LinkPrefix::kLineMode);
    EXPECT_FALSE(linked) << c.name;
    // The bar matters in commands alone: the text keeps its own bar and is still escaped.
    EXPECT_EQ(out, "xt|&lt;x&gt;") << c.name;  // no prefix either
  }
  std::string out;
  // A control byte does not prevent the link. It is removed from the command, leaving the prefix
  // written by the helper as the one real escape.
  EXPECT_TRUE(appendSendLink(&out, {"loads a\x1b[1z"}, "who", "a",
                             LinkPrefix::kLineMode));
  EXPECT_EQ(out, "\x1b[1z<send \"loads a[1z\" \"who\">a</send>");
}

TEST(SeparatedListTest, SeparatorBetweenEntriesOnly) {
  const struct {
    const char* name;
    std::vector<std::string> entries;
    std::string out;
  } cases[] = {
      {"none leaves the header alone", {}, "2 items: "},
      {"one", {"a"}, "2 items: a"},
      {"several", {"a", "b", "c"}, "2 items: a, b, c"},
      {"empty entries keep their place", {"", "b", ""}, "2 items: , b, "},
  };
  for (const auto& c : cases) {
    std::string reply = "2 items: ";
    // The reply already holds a header, so the list cannot decide on a separator by whether the
    // string is empty; nor may an empty entry count as no entry.
    SeparatedList list(&reply, ", ");
    for (const std::string& entry : c.entries)
      list.add([&] { reply += entry; });
    list.finish();
    EXPECT_EQ(reply, c.out) << c.name;
  }
}

TEST(SeparatedListTest, CapsEntriesAndBytesAndSaysWhatItLeftOut) {
  const struct {
    const char* name;
    int entries;
    // For the byte budget case, 1000 bytes and a two-byte separator make the 1002 in the table.
    // The added one is the entry that crosses the budget, which is still written whole.
    size_t entry_size;
    long long total;  // 0: the entries offered
    int shown;
    long long more;
  } cases[] = {
      {"up to the cap", kMaxListEntries, 3, 0, kMaxListEntries, 0},
      {"past the cap", kMaxListEntries + 5, 3, 0, kMaxListEntries, 5},
      {"a known total beyond those offered", kMaxListEntries, 3, 1234567,
       kMaxListEntries, 1234567 - kMaxListEntries},
      {"long entries stop at the byte budget", 60, 1000, 0,
       static_cast<int>(kListReplyBytes / 1002) + 1,
       60 - static_cast<int>(kListReplyBytes / 1002) - 1},
  };
  for (const auto& c : cases) {
    std::string reply;
    SeparatedList list(&reply, ", ");
    int written = 0;
    for (int i = 0; i < c.entries; ++i) {
      list.add([&] {
        reply += std::string(c.entry_size, 'e');
        // Counts callbacks that really ran, showing that entries past a limit are not even
        // produced.
        ++written;
      });
    }
    if (c.total > 0) {
      // A caller that fetched just part of its results passes the full count, so the note covers
      // entries never offered to the list.
      list.finish(c.total);
    } else {
      list.finish();
    }
    EXPECT_EQ(written, c.shown) << c.name;
    const std::string note = " ... and " + std::to_string(c.more) + " more";
    if (c.more > 0) {
      // Stops the test before the subtraction below could wrap around on a reply shorter than the
      // note.
      ASSERT_GE(reply.size(), note.size()) << c.name;
      EXPECT_EQ(reply.substr(reply.size() - note.size()), note) << c.name;
    } else {
      EXPECT_EQ(reply.find("..."), std::string::npos) << c.name;
    }
    // The budget may be exceeded by one entry, its separator and the note, but by no more.
    EXPECT_LT(reply.size(), kListReplyBytes + c.entry_size + note.size() + 2)
        << c.name;
  }
}

}  // namespace
}  // namespace didedudu
