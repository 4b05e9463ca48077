#include "present/detailed_item_view.h"

#include <string>
#include <string_view>

#include "db/eq_columns.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// The stat bonuses of the "Can affect you as :" block, in the order listed.
struct AffectColumn {
  EqColumn column;
  std::string_view label;
};
constexpr AffectColumn kAffectColumns[] = {
    {kEqDam, "Damroll"},     {kEqHit, "Hitroll"},     {kEqArmor, "Armor"},
    {kEqHp, "HP"},           {kEqMana, "Mana"},       {kEqAge, "Age"},
    {kEqStr, "Str"},         {kEqCon, "Con"},         {kEqWis, "Wis"},
    {kEqInt, "Int"},         {kEqCha, "Cha"},         {kEqDex, "Dex"},
    {kEqPearth, "PEarth"},   {kEqPair, "PAir"},       {kEqPfire, "PFire"},
    {kEqPwater, "PWater"},   {kEqPspirit, "PSpirit"}, {kEqMearth, "MEarth"},
    {kEqMair, "MAir"},       {kEqMfire, "MFire"},     {kEqMwater, "MWater"},
    {kEqMspirit, "MSpirit"}, {kEqMoves, "Moves"},
};

// A value worth a line: not empty and not led by '0'. "-3" and "3D1" are
// present, "0" is not.
bool isPresent(std::string_view value) {
  return !value.empty() && value.front() != '0';
}

// Removes leading and trailing blanks, except that a text of nothing but
// blanks is kept as it is.
std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return text;
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

void writeItemIs(std::string* reply, std::string_view flags,
                 std::string_view antialignment) {
  std::string combined(flags);
  if (!antialignment.empty()) {
    combined += ' ';
    combined += antialignment;
    combined = std::string(trimBlanks(combined));
  }
  *reply += "\nItem is: ";
  for (char c : combined) *reply += c == ',' ? ' ' : asciiUpper(c);
}

// One spell per line; blanks go, even those inside a spell's name.
void writeSpellList(std::string* reply, std::string_view spells) {
  for (char c : spells) {
    if (c == ' ') continue;
    if (c == ',') {
      *reply += '\n';
    } else {
      *reply += c;
    }
  }
}

void writeAffectsBlock(std::string* reply, const RowView& row) {
  std::string lines;
  for (const AffectColumn& affect : kAffectColumns) {
    const std::string_view value = row.value(affect.column);
    if (!isPresent(value)) continue;
    lines += "\n    Affects : ";
    lines += affect.label;
    lines += " By ";
    lines += value;
  }
  if (lines.empty()) return;
  *reply += "\nCan affect you as :";
  *reply += lines;
}

// "magic user,chaos cleric" becomes "Magic User, Chaos Cleric": each word's
// first letter up, the rest down, a blank after each comma.
void writeCapitalisedClasses(std::string* reply, std::string_view anticlass) {
  for (size_t i = 0; i < anticlass.size(); ++i) {
    const char c = anticlass[i];
    if (c == ',' || c == ' ') {
      *reply += c == ',' ? ", " : " ";
      if (i + 1 < anticlass.size()) *reply += asciiUpper(anticlass[++i]);
    } else {
      *reply += i == 0 ? asciiUpper(c) : asciiLower(c);
    }
  }
}

}  // namespace

void writeDetailedItemView(std::string* reply, const RowView& row) {
  const std::string_view kind = row.value(kEqKind);
  const std::string_view wear = row.value(kEqWear);
  const std::string_view spells = row.value(kEqSpells);
  const std::string_view castlevel = row.value(kEqCastlevel);
  const std::string_view charges = row.value(kEqCharges);
  const std::string_view perc_cast = row.value(kEqPercCast);
  const bool is_tool_any_case = equalsIgnoreAsciiCase(kind, "tool");

  *reply += "Object '";
  *reply += row.value(kEqName);
  *reply += "', Item type: ";
  appendAsciiUpper(reply, kind);

  *reply += "\nItem will give you following abilities:  ";
  *reply += row.value(kEqAffects);

  *reply += "\nCan be worn on: ";
  appendAsciiUpper(reply, wear);

  writeItemIs(reply, row.value(kEqFlags), row.value(kEqAntialignment));

  *reply += "\nWeight: ";
  *reply += row.value(kEqWeight);
  *reply += ", Value: ";
  *reply += row.value(kEqValue);

  // The spell lists of potions and scrolls; the test is exact on purpose.
  if (kind == "potion" || kind == "scroll") {
    *reply += "\nLevel ";
    *reply += castlevel;
    *reply += " spells of:";
    writeSpellList(reply, spells);
  }

  if (wear == "projectile" && isPresent(spells)) {
    *reply += "\nSpell: ";
    *reply += spells;
    *reply += "   Level: ";
    *reply += castlevel;
    *reply += "  Charges:  0 left out of 25 max";
  }

  const std::string_view ac = row.value(kEqAc);
  if (isPresent(ac)) {
    *reply += "\nAC-apply is ";
    *reply += ac;
  }

  const std::string_view damage = row.value(kEqDamage);
  if (isPresent(damage)) {
    *reply += "\nDamage Dice is '";
    appendAsciiUpper(reply, damage);
    *reply += '\'';
  }

  if (isPresent(perc_cast) && !is_tool_any_case) {
    *reply += "\nAttack Spell: ";
    *reply += spells;
    *reply += "   Level: ";
    *reply += castlevel;
    *reply += "    Percentage: ";
    *reply += perc_cast;
  }

  if (isPresent(charges) && !is_tool_any_case) {
    // One stored count stands for both the charges left and the maximum.
    *reply += "\nSpell: ";
    *reply += spells;
    *reply += "   Level: ";
    *reply += castlevel;
    *reply += "  Charges:  ";
    *reply += charges;
    *reply += " left out of ";
    *reply += charges;
    *reply += " max";
  }

  // For a tool, charges are its uses, perc_cast its efficiency and spells
  // its trade.
  if (is_tool_any_case) {
    *reply += "\nTool has ";
    *reply += charges;
    *reply += " of ";
    *reply += charges;
    *reply += " uses left and efficiency of ";
    *reply += perc_cast;
    *reply += ".\nTool is for Trade ";
    *reply += spells;
    *reply += '.';
  }

  writeAffectsBlock(reply, row);

  const std::string_view anticlass = row.value(kEqAnticlass);
  *reply += "\nRestricted Classes and Races :\n";
  writeCapitalisedClasses(reply, anticlass);
  if (!anticlass.empty()) *reply += '\n';
}

}  // namespace didedudu
