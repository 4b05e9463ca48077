/*
 * Pins, byte for byte, the one-line item summary that writeItemSummaryLine appends to a reply. A
 * test builds a row with EqRowBuilder from column overrides, hands its view and a SummaryStyle to
 * the writer, and compares the whole reply, so a stray blank fails as surely as a wrong number.
 * Two tables drive the parameterized suites, one for plain style and one for MXP markup; the tests
 * after them cover what a table entry cannot express, such as changed command words, truncated
 * rows and several lines in one reply. The writer adds to the string it is given, so a test that
 * reuses one must clear it or expect the earlier text.
 */
#include "present/item_summary_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/eq_row_builder.h"

namespace didedudu {
namespace {

// Names the thirteen classes the line can list, spelled as the anticlass column spells them.
// Barring them all empties the class list, so a case about something else can expect the short
// ending "Usable by: goodie evil or nuetral".
constexpr const char* kEveryClass =
    "anti-paladin,artificer,barbarian,bard,chaos cleric,druid,magic user,"
    "monk,order cleric,paladin,ranger,thief,warrior";
// The ending when no alignment or class is barred. It starts at the dash, without a blank before
// it, so an expected text that appends it must supply that blank, as "x - " does. The
// abbreviations follow the order of kEveryClass: ap for anti-paladin, arti for artificer, and so
// on to warrior.
constexpr const char* kEveryone =
    "- Usable by: goodie evil or nuetral ap, arti, barb, bard, cc, druid, "
    "mu, monk, oc, pal, ranger, thief, warrior";

struct SummaryCase {
  const char* name;
  // Applied over a row already named "x", so a case without kEqName expects a line that starts
  // with "x". Leaving a column out differs from setting it to "": without kEqAc the line has no
  // such piece, while kEqAc set to "" gives "acap". The same holds for kEqAffects, where "" gives
  // a lone "+".
  std::vector<EqOverride> overrides;
  std::string expected;  // without the closing "\n"
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class PlainSummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(PlainSummaryTest, WritesTheLine) {
  const SummaryCase& c = GetParam();
  EqRowBuilder row({{kEqName, "x"}});
  // Has to follow the default name, since a later override of a column replaces the earlier one:
  // the Wand case turns "x" into "bone wand", and NullValues turns it into null, which leaves the
  // line starting with the blank before the dash.
  row.apply(c.overrides);
  std::string reply;
  // A default-built style means plain text, with neither tags nor escaping.
  writeItemSummaryLine(&reply, row.view(), SummaryStyle{});
  // The table leaves the newline out, so it is added here; the comparison also proves that exactly
  // one ends the line.
  EXPECT_EQ(reply, c.expected + "\n");
}

// Expected pieces come in a fixed order: damage, acap, the statistics from dam to moves, affects,
// spell pieces, then the users. With no pieces the two dashes meet as "- -". A statistic is read
// as a leading integer and limited to 32 bits: "12abc" gives +12, "abc" gives 0 without a plus,
// and "2147483648" gives +2147483647. A percentage that starts with '0' suppresses the "@" piece,
// so "05" shows nothing while "-8" shows "@-8%". Class entries must match whole, so "monkeon" does
// not bar monk and "anti-paladin" does not bar pal.
const SummaryCase kPlainCases[] = {
    // The worked examples of the summary line.
    {"Stiletto",
     {{kEqName, "a black mithril stiletto"},
      {kEqKind, "weapon"},
      {kEqDamage, "3D1"},
      {kEqDam, "3"},
      {kEqDex, "2"},
      {kEqAffects, "DetInvis"},
      {kEqAntialignment, "!good,!neutral"},
      {kEqAnticlass,
       "artificer,barbarian,chaos cleric,druid,magic user,monk,order "
       "cleric,paladin,ranger,warrior"}},
     "a black mithril stiletto - 3D1 +3dam +2dex +DetInvis - Usable by: evil "
     "ap, bard, thief"},
    {"Fireblade",
     {{kEqName, "accursed sword greatsword fireblade"},
      {kEqKind, "weapon"},
      {kEqDamage, "3D5"},
      {kEqDam, "3"},
      {kEqPfire, "11"},
      {kEqPwater, "-3"},
      {kEqSpells, "firebolt"},
      {kEqPercCast, "5"},
      {kEqCastlevel, "20"},
      {kEqAntialignment, "!evil,!neutral"},
      {kEqAnticlass,
       "artificer,barbarian,bard,chaos cleric,druid,magic user,monk,order "
       "cleric,ranger,thief"}},
     "accursed sword greatsword fireblade - 3D5 +3dam +11pfire -3pwater "
     "+firebolt@5% - Usable by: goodie ap, pal, warrior"},
    {"BootsRaceMonkeonDoesNotHideMonk",
     {{kEqName, "black laced boots"},
      {kEqKind, "armor"},
      {kEqAc, "2"},
      {kEqHit, "2"},
      {kEqCha, "2"},
      {kEqAffects, "Sneak"},
      {kEqAnticlass,
       "minotaur,monkeon,barbarian,order cleric,paladin,earth dragon"}},
     "black laced boots - 2acap +2hit +2cha +Sneak - Usable by: goodie evil "
     "or nuetral ap, arti, bard, cc, druid, mu, monk, ranger, thief, "
     "warrior"},
    {"PotionZeroPercCastNoAttackSpell",
     {{kEqName, "black murky potion"},
      {kEqKind, "potion"},
      {kEqSpells, "strength, free action"},
      {kEqCastlevel, "15"},
      {kEqPercCast, "0"},
      {kEqAnticlass, "none"}},
     std::string("black murky potion - strength, free action ") + kEveryone},
    {"Wand",
     {{kEqName, "bone wand"},
      {kEqKind, "wand"},
      {kEqCharges, "15"},
      {kEqCastlevel, "15"},
      {kEqSpells, "energy drain"},
      {kEqAnticlass,
       "anti-paladin,barbarian,elf,paladin,ranger,thief,warrior"}},
     "bone wand - +15 charges of energy drain - Usable by: goodie evil or "
     "nuetral arti, bard, cc, druid, mu, monk, oc"},
    {"ToolNoAttackSpellNorCharges",
     {{kEqName, "adamantine trapper's claw trap"},
      {kEqKind, "tool"},
      {kEqPercCast, "6"},
      {kEqSpells, "Trapper"},
      {kEqCharges, "100"},
      {kEqAnticlass, "none"}},
     std::string("adamantine trapper's claw trap - 6 efficiency Trapper's "
                 "tool, 100 uses ") +
         kEveryone},
    {"ToolInCapitalsHasNoPieceAtAll",
     {{kEqKind, "TOOL"},
      {kEqPercCast, "6"},
      {kEqSpells, "Trapper"},
      {kEqCharges, "100"}},
     std::string("x - ") + kEveryone},
    {"AffectsTrailingBlank",
     {{kEqName, "amulet engraved sunburst"},
      {kEqAffects, "Infra "},
      {kEqAnticlass, "barbarian"}},
     "amulet engraved sunburst - +Infra, +  - Usable by: goodie evil or "
     "nuetral ap, arti, bard, cc, druid, mu, monk, oc, pal, ranger, thief, "
     "warrior"},
    {"EveryClassBarred",
     {{kEqName, "a'dam adam collar"}, {kEqAnticlass, kEveryClass}},
     "a'dam adam collar - - Usable by: goodie evil or nuetral"},
    {"EveryClassAndAlignmentBarred",
     {{kEqAntialignment, "!good,!evil,!neutral"}, {kEqAnticlass, kEveryClass}},
     "x - - Usable by:"},
    {"EmptyAnticlassListsEveryone", {}, std::string("x - ") + kEveryone},

    // Alignments.
    {"GoodAndEvilBarredEitherOrder",
     {{kEqAntialignment, "!evil,!good"}},
     "x - - Usable by: nuetral ap, arti, barb, bard, cc, druid, mu, monk, oc, "
     "pal, ranger, thief, warrior"},
    {"AlignmentMarkersIgnoreCase",
     {{kEqAntialignment, "!GOOD,!Neutral"}, {kEqAnticlass, kEveryClass}},
     "x - - Usable by: evil"},
    {"OnlyNeutralBarred",
     {{kEqAntialignment, "!neutral"}, {kEqAnticlass, kEveryClass}},
     "x - - Usable by: goodie evil"},

    // Classes: whole entries, case aside.
    {"ClassesIgnoreCase",
     {{kEqAnticlass, "MAGIC USER,Monk,NONE"}},
     "x - - Usable by: goodie evil or nuetral ap, arti, barb, bard, cc, "
     "druid, oc, pal, ranger, thief, warrior"},
    {"CutFragmentsBarNothing",
     {{kEqAnticlass, "barbarian,fire dra,thie"}},
     "x - - Usable by: goodie evil or nuetral ap, arti, bard, cc, druid, mu, "
     "monk, oc, pal, ranger, thief, warrior"},
    {"TrailingCommaLeavesEmptyEntry",
     {{kEqAnticlass, "druid,warrior,"}},
     "x - - Usable by: goodie evil or nuetral ap, arti, barb, bard, cc, mu, "
     "monk, oc, pal, ranger, thief"},
    {"AntiPaladinIsNotPaladin",
     {{kEqAnticlass, "anti-paladin"}},
     "x - - Usable by: goodie evil or nuetral arti, barb, bard, cc, druid, "
     "mu, monk, oc, pal, ranger, thief, warrior"},

    // Statistics.
    {"ArmorLabelledAc",
     {{kEqArmor, "-10"}, {kEqAnticlass, kEveryClass}},
     "x - -10ac - Usable by: goodie evil or nuetral"},
    {"LeadingIntegerOfOddValues",
     {{kEqDam, " 7"},
      {kEqHit, "+5"},
      {kEqHp, "00"},
      {kEqMana, "abc"},
      {kEqAge, "12abc"},
      {kEqMoves, "-"},
      {kEqAnticlass, kEveryClass}},
     "x - +7dam +5hit 0hp 0mana +12age 0moves - Usable by: goodie evil or "
     "nuetral"},
    {"HugeNumbersSaturate",
     {{kEqDam, "99999999999999999999999"},
      {kEqHit, "-99999999999999999999999"},
      {kEqArmor, "2147483648"},
      {kEqHp, "-2147483648"},
      {kEqAnticlass, kEveryClass}},
     "x - +2147483647dam -2147483648hit +2147483647ac -2147483648hp - Usable "
     "by: goodie evil or nuetral"},
    {"EveryStatisticInOrder",
     {{kEqDam, "1"},       {kEqHit, "2"},
      {kEqArmor, "3"},     {kEqHp, "4"},
      {kEqMana, "5"},      {kEqAge, "6"},
      {kEqStr, "7"},       {kEqCon, "8"},
      {kEqWis, "9"},       {kEqInt, "10"},
      {kEqCha, "11"},      {kEqDex, "12"},
      {kEqPearth, "13"},   {kEqPair, "14"},
      {kEqPfire, "15"},    {kEqPwater, "16"},
      {kEqPspirit, "17"},  {kEqMearth, "18"},
      {kEqMair, "19"},     {kEqMfire, "20"},
      {kEqMwater, "21"},   {kEqMspirit, "22"},
      {kEqMoves, "23"},    {kEqWeight, "5"},
      {kEqValue, "100"},   {kEqCastlevel, "9"},
      {kEqFlags, "magic"}, {kEqAnticlass, kEveryClass}},
     "x - +1dam +2hit +3ac +4hp +5mana +6age +7str +8con +9wis +10int +11cha "
     "+12dex +13pearth +14pair +15pfire +16pwater +17pspirit +18mearth "
     "+19mair +20mfire +21mwater +22mspirit +23moves - Usable by: goodie evil "
     "or nuetral"},
    {"EmptyAcStillWritten",
     {{kEqAc, ""}, {kEqAnticlass, kEveryClass}},
     "x - acap - Usable by: goodie evil or nuetral"},
    {"AtMostThreeTrailingBlanksFold",
     {{kEqDamage, "2D4   "}, {kEqAnticlass, kEveryClass}},
     "x - 2D4  - Usable by: goodie evil or nuetral"},
    {"TwoTrailingBlanksFoldToOne",
     {{kEqDamage, "2D4 "}, {kEqAnticlass, kEveryClass}},
     "x - 2D4 - Usable by: goodie evil or nuetral"},

    // Affects and spell pieces.
    {"SeveralAffects",
     {{kEqAffects, "FleetFeet FeathFall"}, {kEqAnticlass, kEveryClass}},
     "x - +FleetFeet, + FeathFall - Usable by: goodie evil or nuetral"},
    {"EmptyAffectsWrittenAsPlus",
     {{kEqAffects, ""}, {kEqAnticlass, kEveryClass}},
     "x - + - Usable by: goodie evil or nuetral"},
    {"NoneAffectsInAnyCase",
     {{kEqAffects, "none"}, {kEqAnticlass, kEveryClass}},
     "x - - Usable by: goodie evil or nuetral"},
    {"ScrollWithoutSpellsKeepsItsBlank",
     {{kEqKind, "Scroll"}, {kEqAnticlass, kEveryClass}},
     "x -  - Usable by: goodie evil or nuetral"},
    {"Projectile",
     {{kEqKind, "weapon"},
      {kEqWear, "PROJECTILE"},
      {kEqSpells, "acid arrow"},
      {kEqCastlevel, "10"},
      {kEqAnticlass, kEveryClass}},
     "x - +acid arrow - Usable by: goodie evil or nuetral"},
    {"NegativePercCast",
     {{kEqSpells, "firebolt"},
      {kEqPercCast, "-8"},
      {kEqAnticlass, kEveryClass}},
     "x - +firebolt@-8% - Usable by: goodie evil or nuetral"},
    {"PercCastLedByZeroIsNotShown",
     {{kEqSpells, "firebolt"},
      {kEqPercCast, "05"},
      {kEqAnticlass, kEveryClass}},
     "x - - Usable by: goodie evil or nuetral"},
    {"ChargesAndAttackSpellTogether",
     {{kEqSpells, "harm"},
      {kEqPercCast, "10"},
      {kEqCharges, "3"},
      {kEqAnticlass, kEveryClass}},
     "x - +harm@10% +3 charges of harm - Usable by: goodie evil or nuetral"},
    {"ToolMixedCaseGetsNoPieces",
     {{kEqKind, "Tool"},
      {kEqSpells, "Miner"},
      {kEqPercCast, "6"},
      {kEqCharges, "100"},
      {kEqAnticlass, kEveryClass}},
     "x - - Usable by: goodie evil or nuetral"},

    // Absent values read as empty texts.
    {"NullValues",
     {{kEqName, nullptr},
      {kEqDamage, nullptr},
      {kEqDam, nullptr},
      {kEqAc, nullptr},
      {kEqKind, nullptr},
      {kEqAffects, nullptr},
      {kEqSpells, nullptr},
      {kEqCharges, nullptr},
      {kEqPercCast, nullptr},
      {kEqAntialignment, nullptr},
      {kEqAnticlass, nullptr}},
     std::string(" - acap + ") + kEveryone},
};

// Takes each test's name from its case, so a failure reads
// Rows/PlainSummaryTest.WritesTheLine/Wand instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Rows, PlainSummaryTest, testing::ValuesIn(kPlainCases),
                         [](const testing::TestParamInfo<SummaryCase>& info) {
                           // GoogleTest needs these names to be non-empty, unique within the suite
                           // and free of blanks and punctuation, so a new case has to be named
                           // like an identifier.
                           return std::string(info.param.name);
                         });

// Unlike SummaryCase, a case here feeds the style as well as the row.
struct MxpCase {
  const char* name;
  // No default name is placed under these, so each case sets kEqName itself.
  std::vector<EqOverride> overrides;
  // Becomes SummaryStyle::long_name, which the link's first command uses. When it is empty the
  // name is written without a link.
  const char* long_name;
  // The complete line with its closing "\n", which SummaryCase::expected leaves out.
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MxpCase& c, std::ostream* os) { *os << c.name; }

class MxpSummaryTest : public testing::TestWithParam<MxpCase> {};

TEST_P(MxpSummaryTest, WritesTheLine) {
  const MxpCase& c = GetParam();
  EqRowBuilder row(c.overrides);
  // Just the mode and the long name are changed below. The command words keep their defaults,
  // which is why the expected links say "pops" and "details".
  SummaryStyle style;
  style.mxp = true;
  style.long_name = c.long_name;
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), style);
  EXPECT_EQ(reply, c.expected);
}

// The line is wrapped in bold and italic, with the name in maroon and the rest, from " - " on, in
// teal. A link puts the prefix "\x1b[1z" directly before its send tag, inside the maroon part. Its
// first command takes the long name, its second the row's name, and the text shown is the row's
// name again. Of an escape sequence found in data just the control byte goes: "esc \x1b[1zthing"
// becomes "esc [1zthing", whose remaining characters are ordinary text.
const MxpCase kMxpCases[] = {
    {"MenuLinkWithLongName",
     {{kEqName, "abacus oak small silver device"},
      {kEqDam, "1"},
      {kEqMana, "5"},
      {kEqAnticlass, "barbarian,monk"}},
     "a small abacus of oak and silver",
     "<b><i><color maroon>\x1b[1z<send \"pops a small abacus of oak and "
     "silver|details abacus oak small silver device\" \"who loads?|who "
     "loads?|detailed view\">abacus oak small silver device</send></color>"
     "<color teal> - +1dam +5mana - Usable by: goodie evil or nuetral ap, "
     "arti, bard, cc, druid, mu, oc, pal, ranger, thief, warrior</color>"
     "</i></b>\n"},
    {"BareNameWithoutLongName",
     {{kEqName, "abacus oak small silver device"}, {kEqAnticlass, kEveryClass}},
     "",
     "<b><i><color maroon>abacus oak small silver device</color><color teal> "
     "- - Usable by: goodie evil or nuetral</color></i></b>\n"},
    {"ApostropheNotDoubledInLink",
     {{kEqName, "a'dam collar"}, {kEqAnticlass, kEveryClass}},
     "an a'dam collar",
     "<b><i><color maroon>\x1b[1z<send \"pops an a'dam collar|details a'dam "
     "collar\" \"who loads?|who loads?|detailed view\">a'dam "
     "collar</send></color><color teal> - - Usable by: goodie evil or "
     "nuetral</color></i></b>\n"},
    // A quote in a name would end the link's command early and a '<' would
    // open a tag, so every data value is escaped in MXP mode.
    {"NameAndLongNameEscaped",
     {{kEqName, "scroll \"ysafg\" <x>"}, {kEqAnticlass, kEveryClass}},
     "a scroll which reads \"ysafg\" & <more>",
     "<b><i><color maroon>\x1b[1z<send \"pops a scroll which reads "
     "&quot;ysafg&quot; &amp; &lt;more&gt;|details scroll &quot;ysafg&quot; "
     "&lt;x&gt;\" \"who loads?|who loads?|detailed view\">scroll "
     "&quot;ysafg&quot; &lt;x&gt;</send></color><color teal> - - Usable by: "
     "goodie evil or nuetral</color></i></b>\n"},
    {"BareNameEscaped",
     {{kEqName, "<b>\"bold\""}, {kEqAnticlass, kEveryClass}},
     "",
     "<b><i><color maroon>&lt;b&gt;&quot;bold&quot;</color><color teal> - - "
     "Usable by: goodie evil or nuetral</color></i></b>\n"},
    {"OtherDataEscaped",
     {{kEqName, "x"},
      {kEqDamage, "1D<4"},
      {kEqAc, "2>"},
      {kEqAffects, "Sneak <i>"},
      {kEqSpells, "a&b"},
      {kEqPercCast, "5\""},
      {kEqCharges, "3<"},
      {kEqAnticlass, kEveryClass}},
     "",
     "<b><i><color maroon>x</color><color teal> - 1D&lt;4 2&gt;acap +Sneak, + "
     "&lt;i&gt; +a&amp;b@5&quot;% +3&lt; charges of a&amp;b - Usable by: "
     "goodie evil or nuetral</color></i></b>\n"},
    // A bar in a link's command would add entries to its menu: the name
    // then stands bare, without the line mode prefix.
    {"BarInNameLeavesItUnlinked",
     {{kEqName, "zzpipe a|quit|b"}, {kEqAnticlass, kEveryClass}},
     "a zz",
     "<b><i><color maroon>zzpipe a|quit|b</color><color teal> - - Usable by: "
     "goodie evil or nuetral</color></i></b>\n"},
    {"BarInLongNameLeavesItUnlinked",
     {{kEqName, "zzpipe"}, {kEqAnticlass, kEveryClass}},
     "a zz|say pwned|x",
     "<b><i><color maroon>zzpipe</color><color teal> - - Usable by: goodie "
     "evil or nuetral</color></i></b>\n"},
    // No data can switch the client's MXP mode: control bytes go.
    {"ControlBytesRemoved",
     {{kEqName, "zzesc \x1b[1z<send \"quit\">X</send>\x1b[7z"},
      {kEqAffects, "Sneak\x07"},
      {kEqAnticlass, kEveryClass}},
     "esc \x1b[1zthing",
     "<b><i><color maroon>\x1b[1z<send \"pops esc [1zthing|details zzesc "
     "[1z&lt;send &quot;quit&quot;&gt;X&lt;/send&gt;[7z\" \"who loads?|who "
     "loads?|detailed view\">zzesc [1z&lt;send &quot;quit&quot;&gt;X&lt;/"
     "send&gt;[7z</send></color><color teal> - +Sneak - Usable by: goodie "
     "evil or nuetral</color></i></b>\n"},
};

// The prefix Rows can be used again because the suite name follows it in the full test name.
INSTANTIATE_TEST_SUITE_P(Rows, MxpSummaryTest, testing::ValuesIn(kMxpCases),
                         [](const testing::TestParamInfo<MxpCase>& info) {
                           return std::string(info.param.name);
                         });

// Escaping belongs to MXP mode. The quotes, angle brackets and ampersand that become entities
// there must come out here as they went in, or a plain reader would see "&amp;" inside a name.
TEST(ItemSummaryLineTest, PlainStyleLeavesMarkupCharactersAlone) {
  EqRowBuilder row({{kEqName, "a \"b\" <c> & d"}, {kEqAnticlass, kEveryClass}});
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), SummaryStyle{});
  EXPECT_EQ(reply, "a \"b\" <c> & d - - Usable by: goodie evil or nuetral\n");
}

// Control bytes are dropped in plain style too. The line feed in this name would otherwise split
// the summary into two lines.
TEST(ItemSummaryLineTest, PlainStyleDropsControlBytes) {
  EqRowBuilder row({{kEqName, "a\x1b[1zb\r\nc"},
                    {kEqDamage, "1D4\x07"},
                    {kEqAnticlass, kEveryClass}});
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), SummaryStyle{});
  // Four bytes are gone: escape, carriage return and line feed from the name, bell from the
  // damage. The "[1z" after the escape is printable and stays.
  EXPECT_EQ(reply, "a[1zbc - 1D4 - Usable by: goodie evil or nuetral\n");
}

// The menu's commands are built from the words in the style, so a caller that renames its commands
// gets links that still work with the new names.
TEST(ItemSummaryLineTest, UsesTheCurrentCommandWords) {
  EqRowBuilder row({{kEqName, "sword"}, {kEqAnticlass, kEveryClass}});
  SummaryStyle style;
  style.mxp = true;
  style.pops_word = "wl";
  style.details_word = "id";
  style.long_name = "a sword";
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), style);
  // Each word leads its own command, "wl" with the long name and "id" with the row's name, while
  // the hint text is the same as with the default words.
  EXPECT_EQ(reply,
            "<b><i><color maroon>\x1b[1z<send \"wl a sword|id sword\" \"who "
            "loads?|who loads?|detailed view\">sword</send></color><color "
            "teal> - - Usable by: goodie evil or nuetral</color></i></b>\n");
}

// Guards the pairing of column and label. The three columns stand apart in the order of the
// statistics, so labels shifted by one place would show. kEqArmor must give "ac", not the "acap"
// that goes with kEqAc.
TEST(ItemSummaryLineTest, LabelsAreTheDeclaredColumnNames) {
  EqRowBuilder row({{kEqName, "x"},
                    {kEqDam, "3"},
                    {kEqArmor, "-2"},
                    {kEqMwater, "4"},
                    {kEqAnticlass, kEveryClass}});
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), SummaryStyle{});
  // A negative number brings its own sign, so "-2" gives "-2ac" with no plus.
  EXPECT_EQ(reply,
            "x - +3dam -2ac +4mwater - Usable by: goodie evil or nuetral\n");
}

// A row may hold fewer columns than the writer asks for. A column past the end has to read as an
// empty text, just as a null value does.
TEST(ItemSummaryLineTest, ShortRowsReadMissingColumnsAsEmpty) {
  EqRowBuilder row({{kEqName, "x"}, {kEqDam, "3"}});
  // The argument is a count while kEqDam is an index, hence the plus one: kEqDam stays as the last
  // column.
  row.truncate(kEqDam + 1);
  std::string reply;
  writeItemSummaryLine(&reply, row.view(), SummaryStyle{});
  // "acap" and the lone "+" appear because the ac and affects columns are now cut off and read as
  // empty, instead of holding what the builder puts there. The missing anticlass column bars
  // nobody, which gives the full list.
  EXPECT_EQ(reply, std::string("x - acap +3dam + ") + kEveryone + "\n");

  // The writer appends, so without this the next comparison would also see the line above.
  reply.clear();
  // With no columns and a null array, the count has to be checked before the pointer is used. Even
  // the name is missing, so the line opens with the blank before the dash.
  writeItemSummaryLine(&reply, RowView(0, nullptr), SummaryStyle{});
  EXPECT_EQ(reply, std::string(" - acap + ") + kEveryone + "\n");
}

// Whatever the writer trims or folds at the end of its text must stay within the line it is
// writing, because the reply may already hold other output.
TEST(ItemSummaryLineTest, AppendsAfterEarlierLinesWithoutTouchingThem) {
  EqRowBuilder first({{kEqName, "a"}, {kEqAnticlass, kEveryClass}});
  // With the three alignments and every class barred nothing follows "Usable by:", so this line
  // ends right at the colon.
  EqRowBuilder second({{kEqName, "b"},
                       {kEqAntialignment, "!good,!evil,!neutral"},
                       {kEqAnticlass, kEveryClass}});
  // The comma and two blanks at the end are the kind of text that trimming would shorten if it
  // reached back past the start of the new line.
  std::string reply = "earlier,  ";
  writeItemSummaryLine(&reply, first.view(), SummaryStyle{});
  writeItemSummaryLine(&reply, second.view(), SummaryStyle{});
  // Both blanks after the comma survive, and the first summary's newline still parts it from the
  // second.
  EXPECT_EQ(reply,
            "earlier,  a - - Usable by: goodie evil or nuetral\n"
            "b - - Usable by:\n");
}

}  // namespace
}  // namespace didedudu
