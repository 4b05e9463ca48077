#include "db/schema.h"

#include "db/schema_columns.h"

namespace didedudu {

// The schema text is joined at compile time from the generated column
// lists, table by table:
//   CREATE TABLE eq (
//     name varchar(255) NOT NULL DEFAULT '',
//     damage varchar(255) DEFAULT NULL,
//     ...
//     PRIMARY KEY (name)
//   );
// clang-format off
#define DIDEDUDU_NOT_NULL_SQL_true " NOT NULL"
#define DIDEDUDU_NOT_NULL_SQL_false ""
#define DIDEDUDU_COLUMN_SQL(id, name, type, not_null, default_value)  \
  "  " name " " type DIDEDUDU_NOT_NULL_SQL_##not_null                 \
  " DEFAULT " default_value ",\n"
#define DIDEDUDU_TABLE_SQL(table, TABLE)                              \
  "CREATE TABLE " #table " (\n"                                       \
  DIDEDUDU_##TABLE##_COLUMNS(DIDEDUDU_COLUMN_SQL)                     \
  "  PRIMARY KEY (" DIDEDUDU_##TABLE##_KEY ")\n);\n"
// clang-format on

const char kSchemaSql[] = DIDEDUDU_SCHEMA_TABLES(DIDEDUDU_TABLE_SQL);

#define DIDEDUDU_COLUMN_NAME(id, name, ...) name,
const char* const kEqColumnNames[kEqColumnCount] = {
    DIDEDUDU_EQ_COLUMNS(DIDEDUDU_COLUMN_NAME)};

#define DIDEDUDU_COLUMN_NOT_NULL(id, name, type, not_null, ...) not_null,
const bool kEqColumnNotNull[kEqColumnCount] = {
    DIDEDUDU_EQ_COLUMNS(DIDEDUDU_COLUMN_NOT_NULL)};

}  // namespace didedudu
