#include "present/item_summary_line.h"

#include <climits>
#include <string>
#include <string_view>

#include "db/eq_columns.h"
#include "db/schema.h"
#include "util/ascii_text.h"
#include "present/reply_markup.h"

namespace didedudu {
namespace {

// The statistics of the line, in the order written.
constexpr EqColumn kStatColumns[] = {
    kEqDam,    kEqHit,   kEqArmor,  kEqHp,      kEqMana,    kEqAge,
    kEqStr,    kEqCon,   kEqWis,    kEqInt,     kEqCha,     kEqDex,
    kEqPearth, kEqPair,  kEqPfire,  kEqPwater,  kEqPspirit, kEqMearth,
    kEqMair,   kEqMfire, kEqMwater, kEqMspirit, kEqMoves,
};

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

constexpr std::string_view kLinkOpen = "<send \"";
constexpr std::string_view kLinkHints =
    "\" \"who loads?|who loads?|detailed view\">";
constexpr std::string_view kLinkClose = "</send>";

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// The value's leading integer the way atoi reads it (white space, optional
// sign, digits; 0 without digits), saturated to the int range instead of
// overflowing, since a user data file may hold any digits at all.
int leadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Magnitude, capped just past the largest representable one.
  constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  if (negative) return static_cast<int>(-magnitude);  // -kCap is INT_MIN
  return static_cast<int>(magnitude > INT_MAX ? INT_MAX : magnitude);
}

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

// A count or percentage that the line shows: not empty and not led by '0'.
bool isShownNumber(std::string_view value) {
  return !value.empty() && value.front() != '0';
}

void writeName(std::string* reply, std::string_view name,
               const SummaryStyle& style) {
  if (!style.mxp) {
    *reply += name;
    *reply += " - ";
    return;
  }
  *reply += kBoldItalic;
  *reply += kMaroon;
  if (!style.long_name.empty()) {
    // A menu link: "who loads?" runs the pops query for the long name,
    // "detailed view" the details query for the item name.
    *reply += kLineModePrefix;
    *reply += kLinkOpen;
    appendData(reply, style.pops_word, true);
    *reply += ' ';
    appendData(reply, style.long_name, true);
    *reply += '|';
    appendData(reply, style.details_word, true);
    *reply += ' ';
    appendData(reply, name, true);
    *reply += kLinkHints;
    appendData(reply, name, true);
    *reply += kLinkClose;
  } else {
    appendData(reply, name, true);
  }
  *reply += kEndColor;
  *reply += kTeal;
  *reply += " - ";
}

void writeStatistics(std::string* reply, const RowView& row, bool mxp) {
  for (const EqColumn column : kStatColumns) {
    const std::string_view value = row.value(column);
    if (value.empty() || value == "0") continue;
    const int number = leadingInteger(value);
    if (number > 0) *reply += '+';
    *reply += std::to_string(number);
    // The label is the column's name; a row without names gets the
    // declared ones.
    std::string_view label = row.name(column);
    if (label.empty()) label = kEqColumnNames[column];
    if (label == "armor") label = "ac";
    appendData(reply, label, mxp);
    *reply += ' ';
  }
}

void writeAffects(std::string* reply, std::string_view affects, bool mxp) {
  if (equalsIgnoreAsciiCase(affects, "NONE")) return;
  std::string listed;
  for (char c : affects) {
    if (c == ' ') {
      listed += ", + ";
    } else {
      listed += c;
    }
  }
  *reply += '+';
  appendData(reply, listed, mxp);
  *reply += ' ';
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

}  // namespace

void writeItemSummaryLine(std::string* reply, const RowView& row,
                          const SummaryStyle& style) {
  const bool mxp = style.mxp;
  const std::string_view kind = row.value(kEqKind);
  const std::string_view spells = row.value(kEqSpells);
  const std::string_view charges = row.value(kEqCharges);
  const std::string_view perc_cast = row.value(kEqPercCast);
  const bool is_tool_any_case = equalsIgnoreAsciiCase(kind, "tool");

  writeName(reply, row.value(kEqName), style);

  if (kind == "tool") {
    appendData(reply, perc_cast, mxp);
    *reply += " efficiency ";
    appendData(reply, spells, mxp);
    *reply += "'s tool, ";
    appendData(reply, charges, mxp);
    *reply += " uses ";
  }

  const std::string_view damage = row.value(kEqDamage);
  if (!damage.empty()) {
    appendData(reply, damage, mxp);
    *reply += ' ';
  }

  const std::string_view ac = row.value(kEqAc);
  if (ac != "0") {
    appendData(reply, ac, mxp);
    *reply += "acap ";
  }

  writeStatistics(reply, row, mxp);

  // Up to three blanks left by the pieces so far become one.
  for (int i = 0; i < 3; ++i) dropTrailingChar(reply, ' ');
  *reply += ' ';

  writeAffects(reply, row.value(kEqAffects), mxp);

  if (equalsIgnoreAsciiCase(kind, "potion") ||
      equalsIgnoreAsciiCase(kind, "scroll")) {
    appendData(reply, spells, mxp);
    *reply += ' ';
  }

  if (equalsIgnoreAsciiCase(row.value(kEqWear), "projectile") &&
      !spells.empty()) {
    *reply += '+';
    appendData(reply, spells, mxp);
    *reply += ' ';
  }

  if (!spells.empty() && isShownNumber(perc_cast) && !is_tool_any_case) {
    *reply += '+';
    appendData(reply, spells, mxp);
    *reply += '@';
    appendData(reply, perc_cast, mxp);
    *reply += "% ";
  }

  if (!spells.empty() && isShownNumber(charges) && !is_tool_any_case) {
    *reply += '+';
    appendData(reply, charges, mxp);
    *reply += " charges of ";
    appendData(reply, spells, mxp);
    *reply += ' ';
  }

  writeAlignments(reply, row.value(kEqAntialignment));
  writeClasses(reply, row.value(kEqAnticlass));

  if (mxp) {
    *reply += kEndColor;
    *reply += kEndBoldItalic;
  }
  *reply += '\n';
}

}  // namespace didedudu
