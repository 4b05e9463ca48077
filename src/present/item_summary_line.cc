#include "present/item_summary_line.h"

#include <string>
#include <string_view>

#include "db/eq_columns.h"
#include "db/schema.h"
#include "present/reply_markup.h"
#include "present/stat_columns.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// Classes in the order the line lists them, with their abbreviations.
struct ClassEntry {
  std::string_view name;
  std::string_view abbreviation;
};
constexpr ClassEntry kClasses[] = {
    {"ANTI-PALADIN", "ap"}, {"ARTIFICER", "arti"},  {"BARBARIAN", "barb"},
    {"BARD", "bard"},       {"CHAOS CLERIC", "cc"}, {"DRUID", "druid"},
    {"MAGIC USER", "mu"},   {"MONK", "monk"},       {"ORDER CLERIC", "oc"},
    {"PALADIN", "pal"},     {"RANGER", "ranger"},   {"THIEF", "thief"},
    {"WARRIOR", "warrior"},
};

constexpr std::string_view kLinkHints = "who loads?|who loads?|detailed view";

// True when one comma-separated entry of `anticlass` is `class_name`, case
// aside. Whole entries only: "anti-paladin" does not bar the paladin, and a
// value cut short in the data ("fire dra") bars nothing.
bool barsClass(std::string_view anticlass, std::string_view class_name) {
  size_t start = 0;
  while (true) {
    const size_t comma = anticlass.find(',', start);
    const std::string_view entry = comma == std::string_view::npos
                                       ? anticlass.substr(start)
                                       : anticlass.substr(start, comma - start);
    if (equalsIgnoreAsciiCase(entry, class_name)) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

void writeName(const ReplyWriter& line, std::string_view name,
               const SummaryStyle& style) {
  if (!line.mxp) {
    line.data(name);
    line.text(" - ");
    return;
  }
  line.text(kBoldItalic);
  line.text(kMaroon);
  if (!style.long_name.empty()) {
    // A menu link: "who loads?" runs the pops query for the long name,
    // "detailed view" the details query for the item name.
    const std::string pops =
        std::string(style.pops_word) + ' ' + std::string(style.long_name);
    const std::string details =
        std::string(style.details_word) + ' ' + std::string(name);
    appendSendLink(line.reply, {pops, details}, kLinkHints, name,
                   LinkPrefix::kLineMode);
  } else {
    line.data(name);
  }
  line.text(kEndColor);
  line.text(kTeal);
  line.text(" - ");
}

void writeStatistics(const ReplyWriter& line, const RowView& row) {
  for (const StatColumn& stat : kStatColumns) {
    const EqColumn column = stat.column;
    const std::string_view value = row.value(column);
    if (value.empty() || value == "0") continue;
    const int number = leadingInteger(value);
    if (number > 0) line.text("+");
    line.text(std::to_string(number));
    // The label is the column's declared name, whatever the statement
    // called it.
    std::string_view label = kEqColumnNames[column];
    if (label == "armor") label = "ac";
    line.data(label);
    line.text(" ");
  }
}

void writeAffects(const ReplyWriter& line, std::string_view affects) {
  if (equalsIgnoreAsciiCase(affects, "NONE")) return;
  std::string listed;
  for (char c : affects) {
    if (c == ' ') {
      listed += ", + ";
    } else {
      listed += c;
    }
  }
  line.text("+");
  line.data(listed);
  line.text(" ");
}

void writeAlignments(std::string* reply, std::string_view antialignment) {
  *reply += "- Usable by:";
  bool good_or_evil = false;
  if (!containsIgnoreAsciiCase(antialignment, "!good")) {
    *reply += " goodie";
    good_or_evil = true;
  }
  if (!containsIgnoreAsciiCase(antialignment, "!evil")) {
    *reply += " evil";
    good_or_evil = true;
  }
  if (!containsIgnoreAsciiCase(antialignment, "!neutral")) {
    *reply += good_or_evil ? " or nuetral" : " nuetral";
  }
  *reply += ' ';
}

void writeClasses(std::string* reply, std::string_view anticlass) {
  for (const ClassEntry& entry : kClasses) {
    if (barsClass(anticlass, entry.name)) continue;
    *reply += entry.abbreviation;
    *reply += ", ";
  }
  dropTrailingChar(reply, ' ');
  dropTrailingChar(reply, ',');
}

// The tool, damage and armour-class pieces and the statistics, closed by a
// single blank.
void writeNumbers(const ReplyWriter& line, const RowView& row) {
  if (row.value(kEqKind) == "tool") {  // exact: "TOOL" gets no tool piece
    line.data(row.value(kEqPercCast));
    line.text(" efficiency ");
    line.data(row.value(kEqSpells));
    line.text("'s tool, ");
    line.data(row.value(kEqCharges));
    line.text(" uses ");
  }
  const std::string_view damage = row.value(kEqDamage);
  if (!damage.empty()) {
    line.data(damage);
    line.text(" ");
  }
  const std::string_view ac = row.value(kEqAc);
  if (ac != "0") {
    line.data(ac);
    line.text("acap ");
  }
  writeStatistics(line, row);
  // Up to three blanks left by the pieces so far become one.
  for (int i = 0; i < 3; ++i) dropTrailingChar(line.reply, ' ');
  line.text(" ");
}

// The affects and the spell pieces of potions and scrolls, projectiles,
// attack spells and charged items.
void writeMagic(const ReplyWriter& line, const RowView& row) {
  writeAffects(line, row.value(kEqAffects));
  const std::string_view kind = row.value(kEqKind);
  const std::string_view spells = row.value(kEqSpells);
  if (equalsIgnoreAsciiCase(kind, "potion") ||
      equalsIgnoreAsciiCase(kind, "scroll")) {
    line.data(spells);
    line.text(" ");
  }
  if (spells.empty()) return;  // the pieces below all name the spells
  if (equalsIgnoreAsciiCase(row.value(kEqWear), "projectile")) {
    line.text("+");
    line.data(spells);
    line.text(" ");
  }
  if (equalsIgnoreAsciiCase(kind, "tool")) return;
  const std::string_view perc_cast = row.value(kEqPercCast);
  if (isPresentValue(perc_cast)) {
    line.text("+");
    line.data(spells);
    line.text("@");
    line.data(perc_cast);
    line.text("% ");
  }
  const std::string_view charges = row.value(kEqCharges);
  if (isPresentValue(charges)) {
    line.text("+");
    line.data(charges);
    line.text(" charges of ");
    line.data(spells);
    line.text(" ");
  }
}

}  // namespace

void writeItemSummaryLine(std::string* reply, const RowView& row,
                          const SummaryStyle& style) {
  const ReplyWriter line{reply, style.mxp};
  writeName(line, row.value(kEqName), style);
  writeNumbers(line, row);
  writeMagic(line, row);
  writeAlignments(reply, row.value(kEqAntialignment));
  writeClasses(reply, row.value(kEqAnticlass));
  if (style.mxp) {
    *reply += kEndColor;
    *reply += kEndBoldItalic;
  }
  *reply += '\n';
}

}  // namespace didedudu
