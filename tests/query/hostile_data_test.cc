// A user data file that players might share, written to plant markup in
// replies: names and values with MXP tags, a secure-mode switch (ESC [1z)
// and bars that would add entries to a link's menu. Every reply to it must
// hold nothing from the data as markup, in both modes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "present/reply_markup.h"
#include "query/query_harness.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// Says what in an MXP reply is not of the program's own vocabulary, or ""
// when nothing is: tags are those the replies use, a link's commands hold no
// markup and no bar but the one of the summary line's menu, entities are
// the four of escapeMxp, and ESC only ever opens the line mode prefix
// before a tag.
std::string mxpFault(std::string_view reply) {
  static constexpr std::string_view kTags[] = {
      "<b>",          "<i>",          "</i>",
      "</b>",         "</send>",      "<color maroon>",
      "<color teal>", "<color aqua>", "</color>"};
  static constexpr std::string_view kHints[] = {
      "item details", "also loads?", "who", "who loads?",
      "who loads?|who loads?|detailed view"};
  static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;",
                                                   "&quot;"};
  for (size_t i = 0; i < reply.size();) {
    const std::string_view rest = reply.substr(i);
    const char c = reply[i];
    if (c == '\x1b') {
      if (rest.substr(0, 5) != "\x1b[1z<") return "ESC at " + std::to_string(i);
      i += 4;
    } else if (isControlByte(c) && c != '\n') {
      return "control byte at " + std::to_string(i);
    } else if (c == '&') {
      size_t size = 0;
      for (std::string_view e : kEntities)
        if (rest.substr(0, e.size()) == e) size = e.size();
      if (size == 0) return "bare & at " + std::to_string(i);
      i += size;
    } else if (c == '"') {
      return "bare quote at " + std::to_string(i);
    } else if (c == '>') {
      if (i == 0 || reply[i - 1] != '=')
        return "bare > at " + std::to_string(i);
      ++i;
    } else if (c != '<') {
      ++i;
    } else if (rest.substr(0, 7) == "<send \"") {
      const size_t commands_end = rest.find('"', 7);
      const size_t hints_end = rest.find("\">", commands_end + 3);
      if (commands_end == std::string_view::npos ||
          rest.substr(commands_end, 3) != "\" \"" ||
          hints_end == std::string_view::npos)
        return "malformed link at " + std::to_string(i);
      const std::string_view commands = rest.substr(7, commands_end - 7);
      const std::string_view hints =
          rest.substr(commands_end + 3, hints_end - commands_end - 3);
      bool known = false;
      for (std::string_view h : kHints) known = known || hints == h;
      if (!known) return "unknown hints at " + std::to_string(i);
      const size_t bars = std::count(commands.begin(), commands.end(), '|');
      if (bars != (hints.find('|') == std::string_view::npos ? 0u : 1u))
        return "bar in a command at " + std::to_string(i);
      if (commands.find_first_of("<>") != std::string_view::npos)
        return "markup in a command at " + std::to_string(i);
      i += hints_end + 2;
    } else {
      size_t size = 0;
      for (std::string_view t : kTags)
        if (rest.substr(0, t.size()) == t) size = t.size();
      if (size == 0) return "unknown tag at " + std::to_string(i);
      i += size;
    }
  }
  return "";
}

// A plain reply or a clipboard copy: no control byte but line feeds, and
// the line mode prefix that the program itself puts before links.
std::string plainFault(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && text.substr(i, 4) == "\x1b[1z") continue;
    if (isControlByte(text[i]) && text[i] != '\n')
      return "control byte at " + std::to_string(i);
  }
  return "";
}

class HostileDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.open());
    std::ifstream in(DIDEDUDU_SOURCE_DIR
                     "/tests/query/hostile_data/didedudu.csv",
                     std::ios::binary);
    const std::string file(std::istreambuf_iterator<char>(in), {});
    ASSERT_TRUE(db_.loadUserDataFile(file));
    ASSERT_EQ(testing::countRows(&db_, "eq"), 4);
  }

  std::string ask(std::string_view input, bool mxp) {
    return harness_.ask(input, mxp);
  }

  EquipmentDatabase db_;
  testing::QueryHarness harness_{db_};
};

TEST_F(HostileDataTest, NoReplyCarriesMarkupFromTheData) {
  const char* inputs[] = {
      "item zz\n",
      "item zzevil\n",
      "details zzevil\n",
      "item zzesc\n",
      "details zzesc\n",
      "item zzpipe\n",
      "details zzpipe\n",
      "qeq where name like 'zz%'\n",
      "qeq where name = 'zzpipe a|quit|b'\n",
      "qeq where name > 'zzf'\n",
      "pops zz\n",
      "pops pwned\n",
      "pops evil\n",
      "pops thing\n",
      "pops \n",
      "loads zz\n",
      "loads keeper\n",
      "loads zz|quit\n",
      "loads zz <\n",
      "loads quit\">keeper\n",
  };
  for (const char* input : inputs) {
    const std::string mxp = ask(input, true);
    EXPECT_EQ(mxpFault(mxp), "") << input << " -> " << mxp;
    EXPECT_EQ(plainFault(harness_.lastCopy()), "") << input;
    const std::string plain = ask(input, false);
    EXPECT_EQ(plainFault(plain), "") << input << " -> " << plain;
  }
}

TEST_F(HostileDataTest, ShowsTheDataAsWritten) {
  // The tags of a name are text in MXP mode, in the summary line and in the
  // detailed view alike, and so are the affects.
  EXPECT_EQ(ask("details zzevil\n", true)
                .rfind("Object 'zzevil &lt;send href=&quot;quit&quot;&gt;"
                       "CLICK&lt;/send&gt;', Item type: WEAPON\n"
                       "Item will give you following abilities:  Sneak "
                       "&lt;send &quot;quit&quot;&gt;X&lt;/send&gt;\n",
                       0),
            0u);
  EXPECT_EQ(ask("details zzevil\n", false)
                .rfind("Object 'zzevil <send href=\"quit\">CLICK</send>'", 0),
            0u);
  // A secure-mode switch in the data loses its ESC and stays as text.
  const std::string esc = ask("item zzesc\n", true);
  EXPECT_EQ(std::count(esc.begin(), esc.end(), '\x1b'), 1) << esc;
  EXPECT_NE(esc.find(">zzesc [1z&lt;send &quot;quit&quot;&gt;X&lt;/send&gt;"
                     "[7z</send>"),
            std::string::npos)
      << esc;
  // Names and descriptions with bars are shown without a link.
  EXPECT_EQ(ask("item zzpipe\n", true),
            "<b><i><color maroon>zzpipe a|quit|b</color><color teal> - +7dam "
            "+3 charges of x|y - Usable by: goodie evil or nuetral ap, arti, "
            "barb, bard, cc, druid, mu, monk, oc, pal, ranger, thief, "
            "warrior</color></i></b>\n");
  EXPECT_EQ(ask("loads zz <\n", true),
            "<b><i><color teal>a zz &lt;keeper&gt;</color> <color "
            "maroon>=></color> <color teal>a zz|say pwned|x</color></i></b>\n");
  EXPECT_EQ(ask("pops pwned\n", true),
            "\x1b[1z<b><i><color teal><send \"loads a zz &lt;keeper&gt;\" "
            "\"also loads?\">a zz &lt;keeper&gt;</send>, a zz|quit|keeper"
            "</color><color maroon> =></color><color teal> a zz|say pwned|x"
            "</color></i></b>\n");
  // The clipboard keeps the data whole, in both modes (where the two
  // layouts agree).
  for (const char* input : {"item zzevil\n", "item zzesc\n", "item zzpipe\n",
                            "item zz\n", "pops thing\n", "loads zz <\n"}) {
    ask(input, true);
    const std::string from_mxp = harness_.lastCopy();
    ask(input, false);
    EXPECT_EQ(from_mxp, harness_.lastCopy()) << input;
  }
}

}  // namespace
}  // namespace didedudu
