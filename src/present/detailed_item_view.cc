#include "present/detailed_item_view.h"

#include <string>
#include <string_view>

#include "db/eq_columns.h"
#include "present/reply_markup.h"
#include "present/stat_columns.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// Removes leading and trailing blanks, except that a text of nothing but
// blanks is kept as it is.
std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return text;
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The flags and the antialignment as the "Item is:" line shows them:
// commas as blanks, letters in upper case.
std::string itemIsText(std::string_view flags, std::string_view antialignment) {
  std::string combined(flags);
  if (!antialignment.empty()) {
    combined += ' ';
    combined += antialignment;
    combined = std::string(trimBlanks(combined));
  }
  for (char& c : combined) c = c == ',' ? ' ' : asciiUpper(c);
  return combined;
}

// One spell per line; blanks go, even those inside a spell's name.
void writeSpellList(const ReplyWriter& block, std::string_view spells) {
  std::string spell;
  for (char c : spells) {
    if (c == ',') {
      block.data(spell);
      block.text("\n");
      spell.clear();
    } else if (c != ' ') {
      spell += c;
    }
  }
  block.data(spell);
}

void writeAffectsBlock(const ReplyWriter& block, const RowView& row) {
  bool any = false;
  for (const StatColumn& affect : kStatColumns) {
    const std::string_view value = row.value(affect.column);
    if (!isPresentValue(value)) continue;
    if (!any) block.text("\nCan affect you as :");
    any = true;
    block.text("\n    Affects : ");
    block.text(affect.view_label);
    block.text(" By ");
    block.data(value);
  }
}

// "magic user,chaos cleric" becomes "Magic User, Chaos Cleric": each word's
// first letter up, the rest down, a blank after each comma.
std::string capitalisedClasses(std::string_view anticlass) {
  std::string out;
  for (size_t i = 0; i < anticlass.size(); ++i) {
    const char c = anticlass[i];
    if (c == ',' || c == ' ') {
      out += c == ',' ? ", " : " ";
      if (i + 1 < anticlass.size()) out += asciiUpper(anticlass[++i]);
    } else {
      out += i == 0 ? asciiUpper(c) : asciiLower(c);
    }
  }
  return out;
}

// Name and type, abilities, wear positions, flags, weight and value.
void writeHeading(const ReplyWriter& block, const RowView& row) {
  block.text("Object '");
  block.data(row.value(kEqName));
  block.text("', Item type: ");
  block.data(toAsciiUpper(row.value(kEqKind)));
  block.text("\nItem will give you following abilities:  ");
  block.data(row.value(kEqAffects));
  block.text("\nCan be worn on: ");
  block.data(toAsciiUpper(row.value(kEqWear)));
  block.text("\nItem is: ");
  block.data(itemIsText(row.value(kEqFlags), row.value(kEqAntialignment)));
  block.text("\nWeight: ");
  block.data(row.value(kEqWeight));
  block.text(", Value: ");
  block.data(row.value(kEqValue));
}

// "   Level: " and the cast level, as the spell lines end.
void writeLevel(const ReplyWriter& block, const RowView& row) {
  block.text("   Level: ");
  block.data(row.value(kEqCastlevel));
}

// The spell lines of potions and scrolls and of projectiles, then the
// armour class and damage dice.
void writeSpellsAndDice(const ReplyWriter& block, const RowView& row) {
  const std::string_view kind = row.value(kEqKind);
  const std::string_view spells = row.value(kEqSpells);
  if (kind == "potion" || kind == "scroll") {  // exact on purpose
    block.text("\nLevel ");
    block.data(row.value(kEqCastlevel));
    block.text(" spells of:");
    writeSpellList(block, spells);
  }
  if (row.value(kEqWear) == "projectile" && isPresentValue(spells)) {
    block.text("\nSpell: ");
    block.data(spells);
    writeLevel(block, row);
    block.text("  Charges:  0 left out of 25 max");
  }
  const std::string_view ac = row.value(kEqAc);
  if (isPresentValue(ac)) {
    block.text("\nAC-apply is ");
    block.data(ac);
  }
  const std::string_view damage = row.value(kEqDamage);
  if (isPresentValue(damage)) {
    block.text("\nDamage Dice is '");
    block.data(toAsciiUpper(damage));
    block.text("'");
  }
}

// The attack-spell and charges lines, or for a tool (any letter case) its
// uses, efficiency and trade, which it keeps in charges, perc_cast and
// spells.
void writeCharges(const ReplyWriter& block, const RowView& row) {
  const std::string_view spells = row.value(kEqSpells);
  const std::string_view charges = row.value(kEqCharges);
  const std::string_view perc_cast = row.value(kEqPercCast);
  if (equalsIgnoreAsciiCase(row.value(kEqKind), "tool")) {
    block.text("\nTool has ");
    block.data(charges);
    block.text(" of ");
    block.data(charges);
    block.text(" uses left and efficiency of ");
    block.data(perc_cast);
    block.text(".\nTool is for Trade ");
    block.data(spells);
    block.text(".");
    return;
  }
  if (isPresentValue(perc_cast)) {
    block.text("\nAttack Spell: ");
    block.data(spells);
    writeLevel(block, row);
    block.text("    Percentage: ");
    block.data(perc_cast);
  }
  if (isPresentValue(charges)) {
    // One stored count stands for both the charges left and the maximum.
    block.text("\nSpell: ");
    block.data(spells);
    writeLevel(block, row);
    block.text("  Charges:  ");
    block.data(charges);
    block.text(" left out of ");
    block.data(charges);
    block.text(" max");
  }
}

}  // namespace

void writeDetailedItemView(std::string* reply, const RowView& row, bool mxp) {
  const ReplyWriter block{reply, mxp};
  writeHeading(block, row);
  writeSpellsAndDice(block, row);
  writeCharges(block, row);
  writeAffectsBlock(block, row);
  const std::string_view anticlass = row.value(kEqAnticlass);
  block.text("\nRestricted Classes and Races :\n");
  block.data(capitalisedClasses(anticlass));
  if (!anticlass.empty()) block.text("\n");
}

}  // namespace didedudu
