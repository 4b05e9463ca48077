// The documented answers, asked of the data set the program carries.
#include <gtest/gtest.h>

#include <algorithm>

#include "didedudu_dataset.h"
#include "query/query_command_processor.h"
#include "support/test_database.h"

namespace didedudu {

namespace {

// The database is opened and loaded once and shared by the tests of this suite, while each test
// gets its own settings, sink, clipboard and processor. A test that changes db_ must put it back
// for those that run after it.
class EmbeddedExamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new EquipmentDatabase();
    ASSERT_TRUE(db_->open());
    ASSERT_TRUE(db_->loadEmbeddedDataSet(embeddedDataSetBytes()));
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  std::string ask(std::string_view input, bool mxp = false) {
    settings_.mxp = mxp;
    sink_.replies.clear();
    EXPECT_TRUE(processor_.answerIfQuery(input)) << input;
    return sink_.replies.empty() ? "<none>" : sink_.replies.back();
  }

  static EquipmentDatabase* db_;
  ProxySettings settings_;
  testing::RecordingSink sink_;
  testing::RecordingClipboard clipboard_;
  // Declared last because its initializer binds the members above, which are built in declaration
  // order. It also dereferences db_, so SetUpTestSuite must have run first.
  QueryCommandProcessor processor_{*db_, settings_, sink_, &clipboard_};
};
EquipmentDatabase* EmbeddedExamplesTest::db_ = nullptr;

TEST_F(EmbeddedExamplesTest, TableSizes) {
  EXPECT_EQ(testing::countRows(db_, "eq"), 2761);
  EXPECT_EQ(testing::countRows(db_, "namemap"), 2471);
  EXPECT_EQ(testing::countRows(db_, "pops"), 2804);
}

TEST_F(EmbeddedExamplesTest, PlainAnswers) {
  // Replies are compared whole, line feed included. The two stiletto cases complement each other:
  // item names the classes that may use it (ap, bard, thief), details the ten that may not, and
  // !GOOD with !NEUTRAL leaves "evil" in the summary.
  const struct {
    const char* input;
    const char* reply;
  } cases[] = {
      {"item yeti\n",
       "3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n"},
      {"details yeti\n",
       "3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n"},
      {"item a'dam\r\n", "2 items: a'dam adam bracelet, a'dam adam collar\n"},
      {"pops zodiac\n", "Bar'adin the Dragon => the Zodiac Rod\n"},
      {"loads a bard\n",
       "a bard => a green and silver, scale mail poncho, a pair of plain "
       "boots\n"},
      {"loads balrog\n", "2 matches: a balrog demon, the balrog doomlord\n"},
      {"loads polar bear\n", "2 matches: The Polar Bear, the Polar Bear\n"},
      {"item black mithril stiletto\n",
       "a black mithril stiletto - 3D1 +3dam +2dex +DetInvis - Usable by: evil "
       "ap, bard, thief\n"},
      {"item accursed sword greatsword fireblade\n",
       "accursed sword greatsword fireblade - 3D5 +3dam +11pfire -3pwater "
       "+firebolt@5% - Usable by: goodie ap, pal, warrior\n"},
      {"item black laced boots\n",
       "black laced boots - 2acap +2hit +2cha +Sneak - Usable by: goodie evil "
       "or "
       "nuetral ap, arti, bard, cc, druid, mu, monk, ranger, thief, warrior\n"},
      {"item black murky potion\n",
       "black murky potion - strength, free action - Usable by: goodie evil or "
       "nuetral ap, arti, barb, bard, cc, druid, mu, monk, oc, pal, ranger, "
       "thief, warrior\n"},
      {"qeq where name = 'bone wand'\n",
       "bone wand - +15 charges of energy drain - Usable by: goodie evil or "
       "nuetral arti, bard, cc, druid, mu, monk, oc\n"},
      {"item adamantine trapper's claw trap\n",
       "adamantine trapper's claw trap - 6 efficiency Trapper's tool, 100 uses "
       "- "
       "Usable by: goodie evil or nuetral ap, arti, barb, bard, cc, druid, mu, "
       "monk, oc, pal, ranger, thief, warrior\n"},
      {"item amulet engraved sunburst\n",
       "amulet engraved sunburst - +Infra, +  - Usable by: goodie evil or "
       "nuetral "
       "ap, arti, bard, cc, druid, mu, monk, oc, pal, ranger, thief, "
       "warrior\n"},
      {"item a'dam adam collar\n",
       "a'dam adam collar - - Usable by: goodie evil or nuetral\n"},
      {"details black mithril stiletto\n",
       "Object 'a black mithril stiletto', Item type: WEAPON\n"
       "Item will give you following abilities:  DetInvis\n"
       "Can be worn on: WIELD\n"
       "Item is: DARK INVISIBLE MAGIC !GOOD !NEUTRAL\n"
       "Weight: 3, Value: 15000\n"
       "Damage Dice is '3D1'\n"
       "Can affect you as :\n"
       "    Affects : Damroll By 3\n"
       "    Affects : Dex By 2\n"
       "Restricted Classes and Races :\n"
       "Artificer, Barbarian, Chaos Cleric, Druid, Magic User, Monk, Order "
       "Cleric, Paladin, Ranger, Warrior\n"},
      {"details arrows barbed acid\n",
       "Object 'arrows barbed acid', Item type: WEAPON\n"
       "Item will give you following abilities:  NONE\n"
       "Can be worn on: PROJECTILE\n"
       "Item is: GLOW MAGIC\n"
       "Weight: 8, Value: 34\n"
       "Spell: acid arrow   Level: 10  Charges:  0 left out of 25 max\n"
       "Damage Dice is '2D4'\n"
       "Restricted Classes and Races :\n"
       "None\n"},
      {"item nothing of the sort\n", "No matches found\n"},
      {"pops nothing of the sort\n", "no matches\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.input), c.reply) << c.input;
}

TEST_F(EmbeddedExamplesTest, GoldSerpentRingListsSevenCreatures) {
  std::string reply = ask("pops gold serpent\n");
  // Six commas mean seven names only while no creature or item in this reply holds a comma of its
  // own, as the poncho of "loads a bard" does.
  EXPECT_EQ(std::count(reply.begin(), reply.end(), ','), 6) << reply;
  // The arrow and the item's name take 22 characters, and the line feed makes 23.
  EXPECT_EQ(reply.substr(reply.size() - 23), "=> a gold serpent ring\n")
      << reply;
}

TEST_F(EmbeddedExamplesTest, MxpAnswers) {
  // The link holds two commands but three hints: the first hint is the tooltip, the other two
  // label the menu entries. pops takes the long name, details the stored one.
  EXPECT_EQ(ask("item abacus oak small silver device\n", true),
            "<b><i><color maroon>\x1b[1z<send \"pops a small abacus of oak and "
            "silver|details abacus oak small silver device\" \"who loads?|who "
            "loads?|detailed view\">abacus oak small silver device</send>"
            "</color><color teal> - +1dam +5mana - Usable by: goodie evil or "
            "nuetral ap, arti, bard, cc, druid, mu, oc, pal, ranger, thief, "
            "warrior</color></i></b>\n");
  EXPECT_NE(
      ask("loads bar'adin\n", true)
          .find("<send \"qeq where name = 'zodiac rod'\" \"item details\">"),
      std::string::npos);
  // The description with double quotes stays whole inside its link.
  std::string reply = ask("pops ysafg\n", true);
  // A single match shows the item as text without a link, so the closing color tag follows it
  // directly.
  EXPECT_NE(reply.find("a scroll which reads &quot;ysafg&quot;</color>"),
            std::string::npos)
      << reply;
  // With several matches the item becomes a link, where a raw double quote would end the command
  // early.
  reply = ask("pops scroll which reads\n", true);
  EXPECT_NE(reply.find("<send \"pops a scroll which reads &quot;ysafg&quot;\" "
                       "\"who loads?\">"),
            std::string::npos)
      << reply;
}

// The tail joins eq with three more copies of itself, 2761^4 or about 5.8e13 rows, so only the
// time limit ends the statement.
TEST_F(EmbeddedExamplesTest, HugeCrossJoinIsInterrupted) {
  db_->setStatementTimeLimit(std::chrono::milliseconds(300));
  std::string reply = ask("qeq , eq a, eq b, eq c\n");
  EXPECT_EQ(reply, "Query error: interrupted\n");
  // The shared db_ outlives this test, so later ones need a longer limit again. The EXPECT above
  // lets this line run even when the reply differs.
  db_->setStatementTimeLimit(std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace didedudu
