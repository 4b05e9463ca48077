#include "query/query_command_processor.h"

#include <gtest/gtest.h>

#include <chrono>

#include "db/eq_columns.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

using testing::eqRecord;
using testing::loadLines;
using testing::RecordingClipboard;
using testing::RecordingSink;

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadLines(
        &db_,
        {
            eqRecord("yeti fur boots", {{kEqKind, "'armor'"}, {kEqAc, "2"}}),
            eqRecord("yeti skin robe thick",
                     {{kEqKind, "'armor'"}, {kEqAc, "8"}}),
            eqRecord("yeti white pelt", {{kEqKind, "'worn'"}}),
            eqRecord("a'dam adam bracelet"),
            eqRecord("a'dam adam collar"),
            eqRecord(
                "sword long",
                {{kEqKind, "'weapon'"}, {kEqDamage, "'2D4'"}, {kEqDam, "3"}}),
            eqRecord("scroll \"ysafg\" <odd>"),
            "NAMEMAP",
            "'sword long', 'a long sword'",
            "POPS",
            "'an orc', 'a long sword'",
            "'a goblin', 'a long sword'",
            "'a troll', 'a scroll which reads \"ysafg\"'",
            "'a troll', 'a troll hide'",
        });
  }

  // Runs one input; returns whether it was answered as a query.
  bool run(std::string_view input) {
    sink_.replies.clear();
    return processor_.answerIfQuery(input);
  }
  std::string reply() const {
    return sink_.replies.empty() ? "<none>" : sink_.replies.back();
  }
  std::string lastCopy() const {
    return clipboard_.copies.empty() ? "<no copy>" : clipboard_.copies.back();
  }

  EquipmentDatabase db_;
  ProxySettings settings_;
  RecordingSink sink_;
  RecordingClipboard clipboard_;
  QueryCommandProcessor processor_{db_, settings_, sink_, &clipboard_};
};

TEST_F(QueryTest, Recognition) {
  const struct {
    const char* input;
    bool query;
  } cases[] = {
      {"item", false},         {"item\r\n", false},     {"itemsword\n", false},
      {"Item sword\n", false}, {"item sword\n", true},  {"item \n", true},
      {"item ", true},         {"qeqx\n", false},       {"qeq where 1\n", true},
      {"details x\n", true},   {"pops x\n", true},      {"loads x\n", true},
      {" item x\n", false},    {"say item x\n", false}, {"", false},
  };
  for (const auto& c : cases) {
    const bool answered = run(c.input);
    if (c.query) {
      EXPECT_TRUE(answered) << c.input;
      EXPECT_EQ(sink_.replies.size(), 1u) << c.input;
    } else {
      EXPECT_FALSE(answered) << c.input;
      EXPECT_TRUE(sink_.replies.empty()) << c.input;
    }
  }
}

TEST_F(QueryTest, WordsComeFromTheSettingsInTheirOrder) {
  settings_.item_command = "find";
  EXPECT_FALSE(run("item yeti\n"));
  EXPECT_TRUE(run("find yeti\n"));
  // Two words alike: qeq comes first, so the tail is taken as SQL.
  settings_.item_command = "qeq";
  run("qeq yeti where\n");
  EXPECT_EQ(reply().rfind("Query error: ", 0), 0u) << reply();
}

TEST_F(QueryTest, ListReplyPlain) {
  run("item yeti\r\n");
  EXPECT_EQ(reply(),
            "3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n");
  ASSERT_EQ(clipboard_.copies.size(), 1u);
  EXPECT_EQ(clipboard_.copies[0], reply());
  run("details yeti\n");
  EXPECT_EQ(reply(),
            "3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n");
  run("item a'dam\r\n");
  EXPECT_EQ(reply(), "2 items: a'dam adam bracelet, a'dam adam collar\n");
}

TEST_F(QueryTest, ListReplyMxp) {
  settings_.mxp = true;
  run("item a'dam\n");
  EXPECT_EQ(
      reply(),
      "\x1b[1z<color maroon><b><i>2 items:</i></b></color> "
      "<b><i><color teal><send \"qeq where name ='a''dam adam bracelet'\" "
      "\"item details\">a'dam adam bracelet</send></color></i></b>"
      "<color aqua>,</color> "
      "<b><i><color teal><send \"qeq where name ='a''dam adam collar'\" "
      "\"item details\">a'dam adam collar</send></color></i></b>\n");
  EXPECT_EQ(lastCopy(), "2 items: a'dam adam bracelet, a'dam adam collar\n");
  // A link that follows the list answers with the one item.
  run("qeq where name ='a''dam adam collar'\n");
  EXPECT_EQ(reply().find("items:"), std::string::npos);
}

TEST_F(QueryTest, MxpEscapesDataButTheClipboardKeepsIt) {
  settings_.mxp = true;
  run("item scroll\n");  // one match: the summary line
  EXPECT_NE(reply().find("scroll &quot;ysafg&quot; &lt;odd&gt;"),
            std::string::npos)
      << reply();
  EXPECT_EQ(lastCopy().rfind("scroll \"ysafg\" <odd> - ", 0), 0u) << lastCopy();
  run("item \"\n");
  EXPECT_EQ(reply().find("\"ysafg\""), std::string::npos) << reply();
}

TEST_F(QueryTest, OneMatch) {
  run("item sword\n");
  EXPECT_EQ(reply().rfind("sword long - 2D4 +3dam - Usable by:", 0), 0u)
      << reply();
  std::string summary = reply();
  run("details sword\n");
  EXPECT_EQ(reply().rfind("Object 'sword long', Item type: WEAPON", 0), 0u)
      << reply();
  EXPECT_EQ(lastCopy(), summary);
  settings_.use_clipboard = false;
  size_t copies = clipboard_.copies.size();
  run("item sword\n");
  EXPECT_EQ(clipboard_.copies.size(), copies);
}

TEST_F(QueryTest, NoMatchAndErrors) {
  for (bool mxp : {false, true}) {
    settings_.mxp = mxp;
    // The reply ends its line, so that the game's next text starts a new one.
    for (const char* input :
         {"item nothing like it\n", "details nothing like it\n",
          "qeq where name = 'nothing'\n"}) {
      run(input);
      EXPECT_EQ(reply(), "No matches found\n") << input << " mxp " << mxp;
    }
    // The database's message quotes the player's SQL: escaped in MXP mode.
    run("qeq nonsense here\n");
    EXPECT_EQ(reply(),
              mxp ? "Query error: near &quot;here&quot;: syntax error\n"
                  : "Query error: near \"here\": syntax error\n");
  }
  EXPECT_TRUE(clipboard_.copies.empty());
}

// `qeq help` is the help, however it is typed, in both forms, under the
// word the player chose; anything longer is SQL as ever. No copy goes to
// the clipboard.
TEST_F(QueryTest, QeqHelpIsAnsweredAndNoItemList) {
  settings_.qeq_command = "q";
  for (bool mxp : {false, true}) {
    settings_.mxp = mxp;
    for (const char* input : {"q help\r\n", "q HELP\n", "q  Help \n"}) {
      ASSERT_TRUE(run(input)) << input;
      const std::string help = reply();
      EXPECT_EQ(help.rfind("q WHERE-CONDITION finds items", 0), 0u) << help;
      EXPECT_NE(help.find("  name (text), damage (text), dam (number),"),
                std::string::npos);
      EXPECT_EQ(help.find("yeti"), std::string::npos) << "no item listed";
      EXPECT_NE(help.find(mxp ? "<send \"q where ac &gt; 5 order by ac\""
                              : "\n  q where ac > 5 order by ac\n"),
                std::string::npos)
          << help;
      EXPECT_EQ(help.back(), '\n');
    }
  }
  EXPECT_TRUE(clipboard_.copies.empty());
  // "helpful" names the table, as SQL lets a word after it do.
  run("q helpful\n");
  EXPECT_NE(reply().find("7 items"), std::string::npos) << reply();
}

TEST_F(QueryTest, SearchWordsMatchAsPlainText) {
  EXPECT_EQ(searchWord("a'dam\r\n"), "a'dam");
  EXPECT_EQ(searchWord(" sw\nor\rd "), " sword ");
  run("item  yeti\n");  // searches " yeti", blank included
  EXPECT_EQ(reply(), "No matches found\n");
  run("item FUR\n");  // ASCII letters in either case
  EXPECT_EQ(reply().rfind("yeti fur boots - ", 0), 0u) << reply();
  clipboard_.copies.clear();
  // Wildcards, quotes and SQL stand for themselves.
  for (const char* input : {"item %fur%\n", "item _\n", "item %\n",
                            "details _\n", "item ' or 1=1 --\n"}) {
    run(input);
    EXPECT_EQ(reply(), "No matches found\n") << input;
  }
  for (const char* input : {"pops _\n", "loads %\n"}) {
    run(input);
    EXPECT_EQ(reply(), "no matches\n") << input;
  }
  // Longer than any name: no pattern limit, no statement at all.
  for (size_t length : {126, 200, 1024, 100000}) {
    for (const char* word : {"item ", "details ", "pops ", "loads "}) {
      run(word + std::string(length, 'y') + "\n");
      EXPECT_EQ(reply(), word[0] == 'i' || word[0] == 'd' ? "No matches found\n"
                                                          : "no matches\n")
          << word << length;
    }
  }
  EXPECT_TRUE(clipboard_.copies.empty());
}

// Counts arrive as text: read the way atoi would, saturated to 32 bits.
TEST(ReadIntColumnTest, ReadsLikeAtoiWithoutOverflow) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {" \t\n+7x", 7},
      {"-3", -3},
      {"", 0},
      {"x1", 0},
      {"- 1", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.text};
    EXPECT_EQ(readIntColumn(RowView(1, values)), c.value) << c.text;
  }
}

TEST_F(QueryTest, QeqOrderingAndNumbers) {
  run("qeq where ac > 1 order by ac desc\n");
  EXPECT_EQ(reply(), "2 items: yeti skin robe thick, yeti fur boots\n");
}

// How many items a reply names, and the count that it states: a list gives
// "N items: " and its entries, a summary line one, no match none.
struct Listed {
  int stated = -1;
  int listed = -1;
};
Listed countListed(const std::string& reply) {
  if (reply == "No matches found\n") return {0, 0};
  const size_t header = reply.find(" items: ");
  if (header == std::string::npos) {
    // A summary line: one item, one line.
    const bool one_line = !reply.empty() && reply.back() == '\n' &&
                          reply.find('\n') == reply.size() - 1;
    return one_line ? Listed{1, 1} : Listed{};
  }
  Listed result{std::stoi(reply.substr(0, header)), 1};
  for (size_t at = reply.find(", ", header); at != std::string::npos;
       at = reply.find(", ", at + 2))
    ++result.listed;
  return result;
}

// The stated count is the number of rows that the player's statement
// yields, whatever the tail does after the condition.
TEST_F(QueryTest, QeqCountsWhatItLists) {
  const struct {
    const char* tail;
    int rows;
  } cases[] = {
      {"where ac > 1", 2},
      {"where ac >= 0 order by ac desc limit 3", 3},
      {"order by name limit 2 offset 5", 2},
      {"order by name limit 5, 2", 2},
      {"group by kind", 4},  // armor, worn, weapon and ''
      {"union select * from eq where ac > 1", 7},
      {"union all select * from eq where ac > 1", 9},
      {"where name in (select distinct name from eq where kind = 'armor')", 2},
      {"limit 1", 1},
      {"limit 0", 0},
      {"where 1;", 7},
      {"where 1 ; ; -- done", 7},
      {"where ac > 7 -- a comment", 1},
      {"where ac > 7 /* an open comment", 1},
      {"where name <> ')' and name not like '%(%'", 7},
      {"/* ) */ where \"name\" = 'yeti fur boots'", 1},
      {"where 1\r\n", 7},
  };
  for (const auto& c : cases) {
    run(std::string("qeq ") + c.tail + "\n");
    const Listed listed = countListed(reply());
    EXPECT_EQ(listed.stated, c.rows) << c.tail << " -> " << reply();
    EXPECT_EQ(listed.listed, c.rows) << c.tail << " -> " << reply();
  }
  settings_.mxp = true;
  run("qeq where ac >= 0 order by ac desc limit 3\n");
  EXPECT_NE(reply().find("<b><i>3 items:</i></b>"), std::string::npos)
      << reply();
}

// Hostile tails: each is refused with a query error and leaves the
// database as it was.
TEST_F(QueryTest, HostileQeqTailsAreRefused) {
  db_.setStatementTimeLimit(std::chrono::milliseconds(200));
  const char* tails[] = {
      "where 1; delete from eq",
      "; drop table eq",
      "where 1; drop table eq; --",
      // Tails that would close the subquery that counts them.
      "limit 1) union select 1, 2 from (select 1",
      "limit 1) ; drop table eq; select (1",
      "where 1) --",
      "where 1 -- )\n) union select 1",
      "where 1 /* ( */ ) union select 1 from (select 1",
      "where name = 'x') union select sqlite_version() --'",
      "where [x) union select 1",
      "where 'open",
      "where 1; insert into eq (name) values ('x')",
      "where 1; attach ':memory:' as x",
      "where 1; pragma writable_schema = 1",
      "where name = load_extension('/tmp/x.so')",
      "where 1 = (with recursive c(x) as (select 1 union all select x + 1 "
      "from c) select count(*) from c)",
  };
  for (const char* tail : tails) {
    // The endless count ends only by the time limit: its error proves it.
    EXPECT_TRUE(run(std::string("qeq ") + tail + "\n")) << tail;
    EXPECT_EQ(reply().rfind("Query error: ", 0), 0u)
        << tail << " -> " << reply().substr(0, 200);
    EXPECT_EQ(testing::countRows(&db_, "eq"), 7) << tail;
  }
}

// The count never computes a column that nothing counts; the rows do: a
// failure that comes only after the count succeeded is answered, and copies
// nothing.
TEST_F(QueryTest, AFailureAfterTheCountIsAnswered) {
  const struct {
    const char* names;
    int count;  // a list, and the one item
  } cases[] = {{"yeti%", 3}, {"yeti fur%", 1}};
  for (const auto& c : cases) {
    const std::string tail =
        std::string(", (select abs(-9223372036854775808) as x) ") +
        "where name like '" + c.names + "'";
    int count = -1;
    ASSERT_TRUE(db_.executeReadOnly(
                       "select count(*) from (select * from eq " + tail + ")",
                       [&](const RowView& row) { count = readIntColumn(row); })
                    .ok());
    ASSERT_EQ(count, c.count);
    for (bool mxp : {false, true}) {
      settings_.mxp = mxp;
      run("qeq " + tail + "\n");
      EXPECT_EQ(reply(), "Query error: integer overflow\n")
          << c.names << " mxp " << mxp;
    }
  }
  EXPECT_TRUE(clipboard_.copies.empty());
}

TEST_F(QueryTest, ACommentEndsTheTail) {
  run("qeq where ac > 7 -- ; delete from eq\n");
  EXPECT_EQ(reply().rfind("yeti skin robe thick - ", 0), 0u) << reply();
}

TEST_F(QueryTest, NulInsideAQuery) {
  // A search word is a value: a NUL is one more byte that no name holds.
  run(std::string("item ab\0cd\n", 11));
  EXPECT_EQ(reply(), "No matches found\n");
  // SQL text would be cut at the NUL, running less than was typed.
  run(std::string("qeq where ac > 1\0 or 1\n", 23));
  EXPECT_EQ(reply(), "Query error: the statement holds a NUL byte\n");
}

TEST_F(QueryTest, PopsAndLoadsShapes) {
  const struct {
    const char* input;
    const char* reply;
  } cases[] = {
      {"pops troll hide\n", "a troll => a troll hide\n"},
      {"pops long sword\n", "an orc, a goblin=> a long sword\n"},
      {"pops a \n",
       "4 matches: a long sword, a long sword, a scroll which reads \"ysafg\", "
       "a troll hide\n"},
      {"pops nothing\n", "no matches\n"},
      {"loads troll\n",
       "a troll => a scroll which reads \"ysafg\", a troll hide\n"},
      {"loads o\n", "3 matches: a goblin, a troll, an orc\n"},
      {"loads nobody\n", "no matches\n"},
  };
  for (const auto& c : cases) {
    run(c.input);
    EXPECT_EQ(reply(), c.reply) << c.input;
  }
  run("loads troll\n");
  EXPECT_EQ(lastCopy(), "a scroll which reads \"ysafg\", a troll hide\n");
}

TEST_F(QueryTest, PopsAndLoadsMxp) {
  settings_.mxp = true;
  run("pops ysafg\n");
  EXPECT_EQ(
      reply(),
      "\x1b[1z<b><i><color teal><send \"loads a troll\" \"also loads?\">a troll"
      "</send> </color><color maroon>=></color><color teal> a scroll which "
      "reads &quot;ysafg&quot;</color></i></b>\n");
  run("pops a \n");
  EXPECT_NE(
      reply().find("<send \"pops a scroll which reads &quot;ysafg&quot;\" "
                   "\"who loads?\">"),
      std::string::npos)
      << reply();
  run("loads orc\n");
  EXPECT_EQ(reply(),
            "<b><i><color teal>an orc</color> <color maroon>=></color> "
            "<color teal>\x1b[1z<send \"qeq where name = 'sword long'\" "
            "\"item details\">a long sword</send></color></i></b>\n");
  EXPECT_EQ(lastCopy(), "a long sword\n");
  run("loads troll\n");  // no namemap entries: no links, no prefix
  EXPECT_EQ(reply().find('\x1b'), std::string::npos) << reply();
  // Several creatures: each a link to what it loads, by the loads word in
  // force.
  settings_.loads_command = "wl";
  run("wl a\n");
  EXPECT_EQ(reply(),
            "\x1b[1z<b><i><color maroon>3 matches:</color> <color teal><send "
            "\"wl a goblin\" \"who\">a goblin</send></color>, <color "
            "teal><send \"wl a troll\" \"who\">a troll</send></color>, <color "
            "teal><send \"wl an orc\" \"who\">an orc</send></color></i></b>\n");
}

}  // namespace
}  // namespace didedudu
