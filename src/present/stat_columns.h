// The statistics an item may give, in the order both renderers list them:
// the summary line labels each by its column's declared name, the detailed
// view by the word written here.
#ifndef DIDEDUDU_PRESENT_STAT_COLUMNS_H_
#define DIDEDUDU_PRESENT_STAT_COLUMNS_H_

#include <string_view>

#include "db/eq_columns.h"

namespace didedudu {

struct StatColumn {
  EqColumn column;
  std::string_view view_label;  // "Damroll", "PEarth", ...
};

inline constexpr StatColumn kStatColumns[] = {
    {kEqDam, "Damroll"},     {kEqHit, "Hitroll"},     {kEqArmor, "Armor"},
    {kEqHp, "HP"},           {kEqMana, "Mana"},       {kEqAge, "Age"},
    {kEqStr, "Str"},         {kEqCon, "Con"},         {kEqWis, "Wis"},
    {kEqInt, "Int"},         {kEqCha, "Cha"},         {kEqDex, "Dex"},
    {kEqPearth, "PEarth"},   {kEqPair, "PAir"},       {kEqPfire, "PFire"},
    {kEqPwater, "PWater"},   {kEqPspirit, "PSpirit"}, {kEqMearth, "MEarth"},
    {kEqMair, "MAir"},       {kEqMfire, "MFire"},     {kEqMwater, "MWater"},
    {kEqMspirit, "MSpirit"}, {kEqMoves, "Moves"},
};

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_STAT_COLUMNS_H_
