/*
 * Pins down, byte for byte, the text that writeDetailedItemView appends for one row of item data.
 * A table case puts its overrides on a row from EqRowBuilder, and the row's view is written to a
 * fresh string and compared with the whole block expected. The restriction cases go the same way
 * but compare only what follows the last heading, so that the capitalising of class names can be
 * tried on short values. The closing tests cover what the tables leave out: escaping for MXP, and
 * rows with columns missing or with none at all. No test shares state with another.
 */
#include "present/detailed_item_view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/eq_row_builder.h"

namespace didedudu {
namespace {

// The block's lines joined by line breaks, the last one followed by one.
std::string lines(std::initializer_list<std::string_view> all) {
  std::string out;
  // Adjacent literals without a comma between them arrive here as one line, which is how the long
  // expected lines are wrapped. A comma left out by mistake therefore joins two lines, and one too
  // many splits a line.
  for (std::string_view line : all) {
    out += line;
    out += '\n';
  }
  return out;
}

struct DetailedCase {
  const char* name;
  // A column not listed keeps the value the row started with, which is not the same as an empty or
  // null one. Without an override the abilities line ends in NONE and the weight is 0; with
  // nullptr both are blank, as NullValuesReadAsEmpty shows.
  std::vector<EqOverride> overrides;
  // The entire block, final line break included. Spell names lose their blanks in the lists of
  // potions and scrolls, where "free action" becomes "freeaction", but keep them on the Spell and
  // Attack Spell lines, as in "energy drain". A charges value of 15 fills both places of "15 left
  // out of 15 max", while the projectile, with no charges set, shows 0 out of 25.
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DetailedCase& c, std::ostream* os) { *os << c.name; }

class DetailedItemViewTest : public testing::TestWithParam<DetailedCase> {};

// Comparing the whole block rather than searching it for lines also catches a line too many, a
// wrong order and stray blanks, all of which several cases are there to show.
TEST_P(DetailedItemViewTest, WritesTheBlock) {
  const DetailedCase& c = GetParam();
  // These two values are the base of every case: one that sets neither column shows 'x' in its
  // first line and None as its last.
  EqRowBuilder row({{kEqName, "x"}, {kEqAnticlass, "none"}});
  // Applied after the base values so that a case can replace them, as Stiletto does with both the
  // name and the restrictions.
  row.apply(c.overrides);
  std::string reply;
  writeDetailedItemView(&reply, row.view());
  EXPECT_EQ(reply, c.expected);
}

// A number or dice text that begins with 0 counts as absent: "05", "03" and "0D4" write no line,
// while "-1" and "-80" do. Flags and antialignment are joined by a blank, and the result is
// trimmed only if there is an antialignment: " hum,magic " and "!good " give "HUM MAGIC  !GOOD"
// with two blanks inside. If nothing but blanks results, they stay: no flags and an antialignment
// of two blanks print three. EveryAffectLabelInOrder gives each column its own number, 1 to 23, so
// a swapped pair of labels shows.
const DetailedCase kCases[] = {
    // The worked examples of the detailed view.
    {"Stiletto",
     {{kEqName, "a black mithril stiletto"},
      {kEqDamage, "3D1"},
      {kEqDam, "3"},
      {kEqDex, "2"},
      {kEqKind, "weapon"},
      {kEqWear, "wield"},
      {kEqWeight, "3"},
      {kEqValue, "15000"},
      {kEqAffects, "DetInvis"},
      {kEqAntialignment, "!good,!neutral"},
      {kEqFlags, "dark,invisible,magic"},
      {kEqAnticlass,
       "artificer,barbarian,chaos cleric,druid,magic user,monk,order "
       "cleric,paladin,ranger,warrior"}},
     lines({"Object 'a black mithril stiletto', Item type: WEAPON",
            "Item will give you following abilities:  DetInvis",
            "Can be worn on: WIELD",
            "Item is: DARK INVISIBLE MAGIC !GOOD !NEUTRAL",
            "Weight: 3, Value: 15000", "Damage Dice is '3D1'",
            "Can affect you as :", "    Affects : Damroll By 3",
            "    Affects : Dex By 2", "Restricted Classes and Races :",
            "Artificer, Barbarian, Chaos Cleric, Druid, Magic User, Monk, "
            "Order Cleric, Paladin, Ranger, Warrior"})},
    {"WeaponWithAttackSpell",
     {{kEqName, "accursed sword greatsword fireblade"},
      {kEqKind, "weapon"},
      {kEqWear, "wield"},
      {kEqWeight, "12"},
      {kEqValue, "5000"},
      {kEqFlags, "magic"},
      {kEqAntialignment, "!evil,!neutral"},
      {kEqDamage, "3D5"},
      {kEqCastlevel, "20"},
      {kEqSpells, "firebolt"},
      {kEqPercCast, "5"},
      {kEqDam, "3"},
      {kEqPfire, "11"},
      {kEqPwater, "-3"},
      {kEqAnticlass,
       "artificer,barbarian,bard,chaos cleric,druid,magic user,monk,order "
       "cleric,ranger,thief"}},
     lines({"Object 'accursed sword greatsword fireblade', Item type: WEAPON",
            "Item will give you following abilities:  NONE",
            "Can be worn on: WIELD", "Item is: MAGIC !EVIL !NEUTRAL",
            "Weight: 12, Value: 5000", "Damage Dice is '3D5'",
            "Attack Spell: firebolt   Level: 20    Percentage: 5",
            "Can affect you as :", "    Affects : Damroll By 3",
            "    Affects : PFire By 11", "    Affects : PWater By -3",
            "Restricted Classes and Races :",
            "Artificer, Barbarian, Bard, Chaos Cleric, Druid, Magic User, "
            "Monk, Order Cleric, Ranger, Thief"})},
    {"Armour",
     {{kEqName, "black laced boots"},
      {kEqKind, "armor"},
      {kEqWear, "feet"},
      {kEqWeight, "4"},
      {kEqValue, "300"},
      {kEqAc, "2"},
      {kEqHit, "2"},
      {kEqCha, "2"},
      {kEqAffects, "Sneak"},
      {kEqFlags, "magic"},
      {kEqAnticlass, "minotaur,monkeon,barbarian,order cleric,paladin"}},
     lines({"Object 'black laced boots', Item type: ARMOR",
            "Item will give you following abilities:  Sneak",
            "Can be worn on: FEET", "Item is: MAGIC", "Weight: 4, Value: 300",
            "AC-apply is 2",
            "Can affect you as :", "    Affects : Hitroll By 2",
            "    Affects : Cha By 2", "Restricted Classes and Races :",
            "Minotaur, Monkeon, Barbarian, Order Cleric, Paladin"})},
    {"Potion",
     {{kEqName, "black murky potion"},
      {kEqKind, "potion"},
      {kEqWear, "hold"},
      {kEqWeight, "1"},
      {kEqValue, "500"},
      {kEqCastlevel, "15"},
      {kEqSpells, "strength, free action"},
      {kEqFlags, "magic,!rent"}},
     lines({"Object 'black murky potion', Item type: POTION",
            "Item will give you following abilities:  NONE",
            "Can be worn on: HOLD", "Item is: MAGIC !RENT",
            "Weight: 1, Value: 500", "Level 15 spells of:strength",
            "freeaction", "Restricted Classes and Races :", "None"})},
    {"Wand",
     {{kEqName, "bone wand"},
      {kEqKind, "wand"},
      {kEqWear, "hold"},
      {kEqCharges, "15"},
      {kEqCastlevel, "15"},
      {kEqSpells, "energy drain"},
      {kEqFlags, "magic"},
      {kEqAnticlass,
       "anti-paladin,barbarian,elf,paladin,ranger,thief,warrior"}},
     lines({"Object 'bone wand', Item type: WAND",
            "Item will give you following abilities:  NONE",
            "Can be worn on: HOLD", "Item is: MAGIC", "Weight: 0, Value: 0",
            "Spell: energy drain   Level: 15  Charges:  15 left out of 15 max",
            "Restricted Classes and Races :",
            "Anti-paladin, Barbarian, Elf, Paladin, Ranger, Thief, "
            "Warrior"})},
    {"ToolHasNoAttackSpellNorChargesLine",
     {{kEqName, "adamantine trapper's claw trap"},
      {kEqKind, "tool"},
      {kEqCharges, "100"},
      {kEqPercCast, "6"},
      {kEqSpells, "Trapper"}},
     lines({"Object 'adamantine trapper's claw trap', Item type: TOOL",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Tool has 100 of 100 uses left and efficiency of 6.",
            "Tool is for Trade Trapper.",
            "Restricted Classes and Races :", "None"})},
    {"Projectile",
     {{kEqName, "arrow"},
      {kEqKind, "weapon"},
      {kEqWear, "projectile"},
      {kEqDamage, "2D4"},
      {kEqCastlevel, "10"},
      {kEqSpells, "acid arrow"}},
     lines({"Object 'arrow', Item type: WEAPON",
            "Item will give you following abilities:  NONE",
            "Can be worn on: PROJECTILE", "Item is: ", "Weight: 0, Value: 0",
            "Spell: acid arrow   Level: 10  Charges:  0 left out of 25 max",
            "Damage Dice is '2D4'", "Restricted Classes and Races :", "None"})},
    {"AntialignmentWithoutFlags",
     {{kEqAntialignment, "!evil"}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: !EVIL", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"NegativePercCastIsPresent",
     {{kEqKind, "weapon"},
      {kEqSpells, "firebolt"},
      {kEqCastlevel, "12"},
      {kEqPercCast, "-8"}},
     lines({"Object 'x', Item type: WEAPON",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Attack Spell: firebolt   Level: 12    Percentage: -8",
            "Restricted Classes and Races :", "None"})},
    {"CapitalisedPotionGetsNoSpellBlock",
     {{kEqKind, "Potion"}, {kEqCastlevel, "15"}, {kEqSpells, "heal light"}},
     lines({"Object 'x', Item type: POTION",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"CapitalisedToolGetsToolBlockOnly",
     {{kEqKind, "Tool"},
      {kEqCharges, "50"},
      {kEqPercCast, "3"},
      {kEqSpells, "Miner"}},
     lines({"Object 'x', Item type: TOOL",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Tool has 50 of 50 uses left and efficiency of 3.",
            "Tool is for Trade Miner.",
            "Restricted Classes and Races :", "None"})},
    {"EmptyAnticlassEndsWithHeading",
     {{kEqAnticlass, ""}},
     "Object 'x', Item type: \nItem will give you following abilities:  "
     "NONE\nCan be worn on: \nItem is: \nWeight: 0, Value: 0\nRestricted "
     "Classes and Races :\n"},

    // Further edges.
    {"ToolBlockWrittenWhateverTheValues",
     {{kEqKind, "tool"}},
     lines({"Object 'x', Item type: TOOL",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Tool has 0 of 0 uses left and efficiency of 0.",
            "Tool is for Trade .", "Restricted Classes and Races :", "None"})},
    {"ScrollListsEverySpellOnItsOwnLine",
     {{kEqKind, "scroll"},
      {kEqCastlevel, "12"},
      {kEqSpells, "cure critic, cure critic, word of recall"}},
     lines({"Object 'x', Item type: SCROLL",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Level 12 spells of:curecritic", "curecritic", "wordofrecall",
            "Restricted Classes and Races :", "None"})},
    {"ProjectileTestIsExactAndNeedsSpell",
     {{kEqWear, "PROJECTILE"}, {kEqSpells, "acid arrow"}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: PROJECTILE", "Item is: ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"ValuesLedByZeroAreAbsent",
     {{kEqAc, "05"},
      {kEqDamage, "0D4"},
      {kEqDam, "03"},
      {kEqPercCast, "0"},
      {kEqCharges, "00"}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"NegativeAcAndLowerCaseDice",
     {{kEqAc, "-1"}, {kEqDamage, "2d4"}, {kEqMoves, "-80"}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: ", "Weight: 0, Value: 0",
            "AC-apply is -1", "Damage Dice is '2D4'",
            "Can affect you as :", "    Affects : Moves By -80",
            "Restricted Classes and Races :", "None"})},
    {"EveryAffectLabelInOrder",
     {{kEqDam, "1"},      {kEqHit, "2"},      {kEqArmor, "3"},
      {kEqHp, "4"},       {kEqMana, "5"},     {kEqAge, "6"},
      {kEqStr, "7"},      {kEqCon, "8"},      {kEqWis, "9"},
      {kEqInt, "10"},     {kEqCha, "11"},     {kEqDex, "12"},
      {kEqPearth, "13"},  {kEqPair, "14"},    {kEqPfire, "15"},
      {kEqPwater, "16"},  {kEqPspirit, "17"}, {kEqMearth, "18"},
      {kEqMair, "19"},    {kEqMfire, "20"},   {kEqMwater, "21"},
      {kEqMspirit, "22"}, {kEqMoves, "23"}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ",
            "Item is: ",
            "Weight: 0, Value: 0",
            "Can affect you as :",
            "    Affects : Damroll By 1",
            "    Affects : Hitroll By 2",
            "    Affects : Armor By 3",
            "    Affects : HP By 4",
            "    Affects : Mana By 5",
            "    Affects : Age By 6",
            "    Affects : Str By 7",
            "    Affects : Con By 8",
            "    Affects : Wis By 9",
            "    Affects : Int By 10",
            "    Affects : Cha By 11",
            "    Affects : Dex By 12",
            "    Affects : PEarth By 13",
            "    Affects : PAir By 14",
            "    Affects : PFire By 15",
            "    Affects : PWater By 16",
            "    Affects : PSpirit By 17",
            "    Affects : MEarth By 18",
            "    Affects : MAir By 19",
            "    Affects : MFire By 20",
            "    Affects : MWater By 21",
            "    Affects : MSpirit By 22",
            "    Affects : Moves By 23",
            "Restricted Classes and Races :",
            "None"})},
    {"ItemIsTrimsOnlyWithAntialignment",
     {{kEqFlags, " hum,magic "}, {kEqAntialignment, "!good "}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is: HUM MAGIC  !GOOD",
            "Weight: 0, Value: 0", "Restricted Classes and Races :", "None"})},
    {"ItemIsKeepsBlanksWithoutAntialignment",
     {{kEqFlags, " magic "}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is:  MAGIC ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"ItemIsOfBlanksOnlyStaysUnchanged",
     {{kEqAntialignment, "  "}},
     lines({"Object 'x', Item type: ",
            "Item will give you following abilities:  NONE",
            "Can be worn on: ", "Item is:    ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"CaseChangesLeaveNonAsciiBytesAlone",
     {{kEqName,
       "\xe9p\xe9"
       "e"},
      {kEqKind,
       "\xe9p\xe9"
       "e"},
      {kEqWear, "b\xc9"}},
     lines({"Object '\xe9p\xe9"
            "e', Item type: \xe9P\xe9"
            "E",
            "Item will give you following abilities:  NONE",
            "Can be worn on: B\xc9", "Item is: ", "Weight: 0, Value: 0",
            "Restricted Classes and Races :", "None"})},
    {"NullValuesReadAsEmpty",
     {{kEqName, nullptr},
      {kEqKind, nullptr},
      {kEqAffects, nullptr},
      {kEqWear, nullptr},
      {kEqFlags, nullptr},
      {kEqWeight, nullptr},
      {kEqValue, nullptr},
      {kEqAc, nullptr},
      {kEqDamage, nullptr},
      {kEqDam, nullptr},
      {kEqCharges, nullptr},
      {kEqPercCast, nullptr},
      {kEqSpells, nullptr},
      {kEqAntialignment, nullptr},
      {kEqAnticlass, nullptr}},
     "Object '', Item type: \nItem will give you following abilities:  \nCan "
     "be worn on: \nItem is: \nWeight: , Value: \nRestricted Classes and "
     "Races :\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DetailedItemViewTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DetailedCase>& info) {
                           // The name becomes the last part of the test's full name, as in
                           // Rows/DetailedItemViewTest.WritesTheBlock/Stiletto, so it must be
                           // unique in the table and made of letters, digits and underscores only.
                           return std::string(info.param.name);
                         });

// Kept apart from DetailedCase because just one column and the line made from it matter here; a
// change to the rest of the block leaves these rows as they are.
struct RestrictionCase {
  const char* name;
  // The column's raw text: names separated by commas with no blank after them, in whatever case
  // the data has.
  const char* anticlass;
  const char* expected;  // the line after the heading
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RestrictionCase& c, std::ostream* os) { *os << c.name; }

class RestrictionsTest : public testing::TestWithParam<RestrictionCase> {};

// The restrictions are the last thing in the block, so everything after the heading belongs to
// them. A new section written below them would break each of these cases.
TEST_P(RestrictionsTest, CapitalisesEachWord) {
  const RestrictionCase& c = GetParam();
  // Only the restrictions are set. The other columns keep the builder's own values, which do not
  // matter as the text before the heading is skipped.
  EqRowBuilder row({{kEqAnticlass, c.anticlass}});
  std::string reply;
  writeDetailedItemView(&reply, row.view());
  // The line break in front makes the heading match only at the start of a line, and the one
  // behind it puts the end of the match on the first character of the restrictions.
  const std::string heading = "\nRestricted Classes and Races :\n";
  const size_t at = reply.find(heading);
  // This has to stop the test. The heading is 32 characters long, so adding that to npos would
  // wrap round to 31, and the check below would compare a piece from the middle of the reply or
  // throw on a shorter one.
  ASSERT_NE(at, std::string::npos) << reply;
  // The expected texts leave out the final line break, so it is added here. For "monk," the
  // comparison is with "Monk, " and a line break: the blank written after a comma stays even when
  // no name follows.
  EXPECT_EQ(reply.substr(at + heading.size()), std::string(c.expected) + "\n");
}

// A comma is written with a blank after it, the first character and the one after each comma or
// blank are raised, and the others are lowered. A hyphen is an ordinary character, so
// "anti-paladin" has one capital. In "a,,b" the second comma sits where the letter to raise would
// be: it is used up as that character, gets no blank of its own, and the b after it stays small,
// giving "A, ,b". Data cut off in the middle of a word is printed as far as it goes.
const RestrictionCase kRestrictionCases[] = {
    {"TwoWordClasses", "magic user,chaos cleric", "Magic User, Chaos Cleric"},
    {"HyphenDoesNotStartAWord", "anti-paladin", "Anti-paladin"},
    {"UpperCaseNone", "NONE", "None"},
    {"MixedCaseFolded", "mAGIC uSER,MONK", "Magic User, Monk"},
    {"TrailingComma", "monk,", "Monk, "},
    {"TrailingBlank", "thief ", "Thief "},
    {"CutFragment", "barbarian,fire dra", "Barbarian, Fire Dra"},
    {"DoubledCommaSecondTakenAsHandled", "a,,b", "A, ,b"},
    {"SingleLetter", "x", "X"},
};

INSTANTIATE_TEST_SUITE_P(
    Anticlass, RestrictionsTest, testing::ValuesIn(kRestrictionCases),
    [](const testing::TestParamInfo<RestrictionCase>& info) {
      return std::string(info.param.name);
    });

// In MXP mode every value is escaped, so that nothing from the data reads
// as markup; control bytes go in both modes.
TEST(DetailedItemViewMxpTest, DataIsEscapedAndControlBytesGo) {
  // Between them the values hold the four characters that are escaped, namely the angle brackets,
  // the ampersand and the double quote, and two control bytes. The level "3&" and the damage bonus
  // "7\"<" are not numbers, yet neither begins with 0, so they count as present and are written as
  // they come. Values that look numeric therefore need escaping as much as names do.
  EqRowBuilder row({{kEqName, "zzevil <send href=\"quit\">CLICK</send>"},
                    {kEqKind, "potion"},
                    {kEqAffects, "Sneak <send \"quit\">X</send>"},
                    {kEqCastlevel, "3&"},
                    {kEqSpells, "a\x1b[1zb, c<d>"},
                    {kEqFlags, "glow\x07"},
                    {kEqDam, "7\"<"},
                    {kEqAnticlass, "monk,<b>"}});
  std::string mxp;
  writeDetailedItemView(&mxp, row.view(), /*mxp=*/true);
  // Only the escape byte itself is dropped from "a\x1b[1zb"; the printable rest of the sequence
  // stays and gives "a[1zb". The block's own wording, such as the quotes round the name, is not
  // escaped.
  EXPECT_EQ(
      mxp, lines({"Object 'zzevil &lt;send href=&quot;quit&quot;&gt;"
                  "CLICK&lt;/send&gt;', Item type: POTION",
                  "Item will give you following abilities:  Sneak "
                  "&lt;send &quot;quit&quot;&gt;X&lt;/send&gt;",
                  "Can be worn on: ", "Item is: GLOW", "Weight: 0, Value: 0",
                  "Level 3&amp; spells of:a[1zb", "c&lt;d&gt;",
                  "Can affect you as :", "    Affects : Damroll By 7&quot;&lt;",
                  "Restricted Classes and Races :", "Monk, &lt;b&gt;"}));
  std::string plain;
  // The same row is written again with the last argument left out, which selects plain text. Since
  // the data has not changed, any difference between the two replies comes from the mode alone.
  writeDetailedItemView(&plain, row.view());
  // Differs from the MXP text only where an entity stood: "&lt;b&gt;" is "<b>" again, while both
  // control bytes are gone here as well.
  EXPECT_EQ(plain,
            lines({"Object 'zzevil <send href=\"quit\">CLICK</send>', "
                   "Item type: POTION",
                   "Item will give you following abilities:  Sneak "
                   "<send \"quit\">X</send>",
                   "Can be worn on: ", "Item is: GLOW", "Weight: 0, Value: 0",
                   "Level 3& spells of:a[1zb", "c<d>",
                   "Can affect you as :", "    Affects : Damroll By 7\"<",
                   "Restricted Classes and Races :", "Monk, <b>"}));
}

TEST(DetailedItemViewShortRowTest, MissingColumnsReadAsEmpty) {
  EqRowBuilder row({{kEqName, "x"}, {kEqDamage, "1D2"}});
  // Column numbers count from 0, so a length of kEqDamage + 1 keeps the damage column as the last
  // one. The test relies on the column order: were weight or affects moved in front of damage,
  // they would survive the cut and print the builder's values instead of blanks.
  row.truncate(kEqDamage + 1);
  std::string reply;
  writeDetailedItemView(&reply, row.view());
  // The name and the dice survive the cut. Weight and value are blank here and not 0, which tells
  // a missing column from one that holds the builder's value.
  EXPECT_EQ(reply,
            "Object 'x', Item type: \nItem will give you following "
            "abilities:  \nCan be worn on: \nItem is: \nWeight: , Value: "
            "\nDamage Dice is '1D2'\nRestricted Classes and Races :\n");

  // Text already in the string shows that the function appends; it must neither clear the reply
  // nor write over it.
  reply = "before\n";
  // A row of no columns with a null pointer: the column count has to be checked before the pointer
  // is used, for the name just as for the later columns.
  writeDetailedItemView(&reply, RowView(0, nullptr));
  // Six lines are written whatever the row holds, from the Object line to the heading of the
  // restrictions. The dice line from the row above is gone, since its column can no longer be
  // read.
  EXPECT_EQ(reply,
            "before\nObject '', Item type: \nItem will give you following "
            "abilities:  \nCan be worn on: \nItem is: \nWeight: , Value: "
            "\nRestricted Classes and Races :\n");
}

}  // namespace
}  // namespace didedudu
