#include "present/reply_markup.h"

#include <gtest/gtest.h>

#include "present/separated_list.h"

namespace didedudu {
namespace {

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
    for (char d : c.drops) dropTrailingChar(&s, d);
    EXPECT_EQ(s, c.out) << c.name;
  }
}

TEST(EscapeMxpTest, EscapesTheFourCharactersAmpersandFirst) {
  EXPECT_EQ(escapeMxp("a \"b\" <c> &amp;"),
            "a &quot;b&quot; &lt;c&gt; &amp;amp;");
  EXPECT_EQ(stripMarkup(escapeMxp("a \"b\" <c> &amp;")), "a \"b\" <c> &amp;");
}

TEST(AppendSendLinkTest, SingleAndMenuLinks) {
  std::string out = "x";
  appendSendLink(&out, {"loads a \"q\" <b>"}, "also loads?", "a & b");
  EXPECT_EQ(out,
            "x<send \"loads a &quot;q&quot; &lt;b&gt;\" \"also loads?\">a "
            "&amp; b</send>");
  out.clear();
  appendSendLink(&out, {"pops a", "details b"},
                 "who loads?|who loads?|detailed view", "b");
  EXPECT_EQ(out,
            "<send \"pops a|details b\" \"who loads?|who loads?|detailed "
            "view\">b</send>");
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
    SeparatedList list(&reply, ", ");
    for (const std::string& entry : c.entries)
      list.add([&] { reply += entry; });
    list.finish();
    EXPECT_EQ(reply, c.out) << c.name;
  }
}

}  // namespace
}  // namespace didedudu
