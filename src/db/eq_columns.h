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

// The data sets' eq records give 38 values each, in this order; a
// change to the schema file must not alter their count unseen.
static_assert(kEqColumnCount == 38, "eq has 38 columns");

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQ_COLUMNS_H_
