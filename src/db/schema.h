// The schema of the equipment database, derived from the column lists that
// cmake/schema.cmake generates from resources/schema.txt.
#ifndef DIDEDUDU_DB_SCHEMA_H_
#define DIDEDUDU_DB_SCHEMA_H_

#include "db/eq_columns.h"

namespace didedudu {

// The three table definitions, in the order eq, pops, namemap, as one text.
extern const char kSchemaSql[];

// Declared names of the eq columns, in column order.
extern const char* const kEqColumnNames[kEqColumnCount];

// Whether an eq column forbids NULL, in column order.
extern const bool kEqColumnNotNull[kEqColumnCount];

}  // namespace didedudu

#endif  // DIDEDUDU_DB_SCHEMA_H_
