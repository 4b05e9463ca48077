// Column positions of the `eq` table. Every `select *` row and every data
// record lists the 38 item columns in this order; the renderers address
// them by position, so this enum is the one place that fixes it.
#ifndef DIDEDUDU_DB_EQ_COLUMNS_H_
#define DIDEDUDU_DB_EQ_COLUMNS_H_

namespace didedudu {

enum EqColumn : int {
  kEqName = 0,
  kEqDamage,
  kEqDam,
  kEqHit,
  kEqArmor,
  kEqAc,
  kEqKind,
  kEqWear,
  kEqWeight,
  kEqValue,
  kEqHp,  // 10: first of the 20 stat columns hp..moves
  kEqMana,
  kEqAge,
  kEqStr,
  kEqCon,
  kEqWis,
  kEqInt,
  kEqCha,
  kEqDex,
  kEqPearth,
  kEqPair,
  kEqPfire,
  kEqPwater,
  kEqPspirit,
  kEqMearth,
  kEqMair,
  kEqMfire,
  kEqMwater,
  kEqMspirit,
  kEqMoves,  // 29
  kEqCharges,
  kEqCastlevel,
  kEqAffects,
  kEqSpells,
  kEqPercCast,
  kEqAntialignment,
  kEqFlags,
  kEqAnticlass,
  kEqColumnCount  // 38
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQ_COLUMNS_H_
