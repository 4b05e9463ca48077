// Column positions of the `eq` table. Every `select *` row and every data
// record lists the 38 item columns in this order; the renderers address
// them by position. The order comes from resources/schema.txt, through the
// generated column list of db/schema_columns.h.
#ifndef DIDEDUDU_DB_EQ_COLUMNS_H_
#define DIDEDUDU_DB_EQ_COLUMNS_H_

#include "db/schema_columns.h"

namespace didedudu {

// kEqName, kEqDamage, ..., kEqPercCast, ..., kEqAnticlass: kEq followed by
// the column's name in upper camel case.
#define DIDEDUDU_EQ_ENUMERATOR(id, ...) kEq##id,
enum EqColumn : int {
  DIDEDUDU_EQ_COLUMNS(DIDEDUDU_EQ_ENUMERATOR)  // kEqName = 0, ...
  kEqColumnCount
};
#undef DIDEDUDU_EQ_ENUMERATOR

// The data set's records and the renderers' stat range (hp..moves) count on
// these positions; a change to the schema file must not move them unseen.
static_assert(kEqColumnCount == 38, "eq has 38 columns");
static_assert(kEqHp == 10 && kEqMoves == 29, "hp..moves are columns 10..29");

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQ_COLUMNS_H_
