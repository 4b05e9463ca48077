#include "db/equipment_database.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "db/allocation_guard.h"
#include "db/schema.h"
#include "db/schema_columns.h"
#include "db/text_functions.h"

namespace didedudu {
namespace {

bool runPlain(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A prepared statement, finalized on every path out.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// The one transaction of a load. BEGIN fails inside a transaction that is
// already open, COMMIT when the transaction has ended under the loader's
// feet: either way the load has failed, and the loader says so. What is not
// committed is rolled back, so no transaction is left open.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db), open_(runPlain(db, "BEGIN")) {}
  ~Transaction() {
    if (open_) runPlain(db_, "ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool begun() const { return open_; }

  // False when the transaction did not begin or COMMIT failed.
  bool commit() {
    if (!open_) return false;
    open_ = false;
    if (runPlain(db_, "COMMIT")) return true;
    if (!sqlite3_get_autocommit(db_)) runPlain(db_, "ROLLBACK");
    return false;
  }

 private:
  sqlite3* db_;
  bool open_;
};

bool bindValue(sqlite3_stmt* stmt, int index, const RecordValue& value) {
  switch (value.type) {
    case RecordValue::Type::kNull:
      return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    case RecordValue::Type::kText:
      return sqlite3_bind_text(stmt, index, value.text.data(),
                               static_cast<int>(value.text.size()),
                               SQLITE_STATIC) == SQLITE_OK;
    case RecordValue::Type::kInteger:
    case RecordValue::Type::kReal: {
      // A number in the record is a numeric literal, as in SQL: let the
      // database convert it by the column's declared type.
      char* end = nullptr;
      if (value.type == RecordValue::Type::kInteger) {
        errno = 0;
        long long n = std::strtoll(value.text.c_str(), &end, 10);
        if (errno == 0 && end && *end == '\0')
          return sqlite3_bind_int64(stmt, index, n) == SQLITE_OK;
      }
      double d = std::strtod(value.text.c_str(), &end);
      return sqlite3_bind_double(stmt, index, d) == SQLITE_OK;
    }
  }
  return false;
}

}  // namespace

// The statements that put one section's records into its table.
struct SectionStatements {
  Statement insert;
  // Placement::kBefore only: removes the built-in row (rowid > 0) with the
  // key of the record, whose leading values are its key.
  Statement remove_built_in;
  int key_columns = 0;
};

namespace {

// Runs `stmt` once: SQLITE_DONE on success, else the extended error code.
int stepOnce(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(sqlite3_db_handle(stmt));
  sqlite3_reset(stmt);
  return rc;
}

bool isKeyConflict(int extended) {
  return extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
         extended == SQLITE_CONSTRAINT_UNIQUE;
}

// Binds `values` to `statements.insert` (after the rowid, when `rowid` is
// given) and runs it: one row into the section's table. A placed row whose
// key a built-in row holds takes that row's place; one whose key an earlier
// placed row holds is a duplicate, as in any load.
RecordOutcome insertValues(SectionStatements& statements,
                           const std::vector<RecordValue>& values,
                           std::optional<sqlite3_int64> rowid) {
  sqlite3_stmt* stmt = statements.insert.stmt;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const int first = rowid ? 2 : 1;
  if (rowid && sqlite3_bind_int64(stmt, 1, *rowid) != SQLITE_OK)
    return RecordOutcome::kInsertFailed;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!bindValue(stmt, static_cast<int>(i) + first, values[i]))
      return RecordOutcome::kInsertFailed;
  }
  int rc = stepOnce(stmt);
  if (rowid && isKeyConflict(rc)) {
    sqlite3_stmt* remove = statements.remove_built_in.stmt;
    sqlite3_clear_bindings(remove);
    for (int i = 0; i < statements.key_columns; ++i) {
      if (!bindValue(remove, i + 1, values[i]))
        return RecordOutcome::kInsertFailed;
    }
    if (stepOnce(remove) == SQLITE_DONE &&
        sqlite3_changes(sqlite3_db_handle(remove)) == 1)
      rc = stepOnce(stmt);
  }
  if (rc == SQLITE_DONE) return RecordOutcome::kInserted;
  if (isKeyConflict(rc)) return RecordOutcome::kDuplicateKey;
  return RecordOutcome::kInsertFailed;
}

// Why `values` cannot be a row of the section's table, or nothing when
// they can: a value for every column, and NULL only where it is allowed.
std::optional<RecordOutcome> checkValues(
    Section section, const std::vector<RecordValue>& values) {
  const size_t columns = section == Section::kEq ? kEqColumnCount : 2;
  if (values.size() != columns) return RecordOutcome::kWrongValueCount;
  for (size_t i = 0; i < columns; ++i) {
    bool not_null = section == Section::kEq ? kEqColumnNotNull[i] : true;
    if (not_null && values[i].type == RecordValue::Type::kNull)
      return RecordOutcome::kNullForbidden;
  }
  return std::nullopt;
}

// Every table's columns, and its key, as SQL lists them.
#define DIDEDUDU_LISTED_COLUMN(id, name, ...) ", " name
#define DIDEDUDU_COUNTED_COLUMN(...) +1
struct TableColumns {
  const char* table;
  const char* columns;  // ", name, damage, ..."
  int count;
  const char* key;  // "name", "who, what"
  int key_columns;
};
// In Section order. Each key is made of the table's leading columns.
constexpr TableColumns kTables[] = {
    {"eq", DIDEDUDU_EQ_COLUMNS(DIDEDUDU_LISTED_COLUMN),
     0 DIDEDUDU_EQ_COLUMNS(DIDEDUDU_COUNTED_COLUMN), DIDEDUDU_EQ_KEY, 1},
    {"namemap", DIDEDUDU_NAMEMAP_COLUMNS(DIDEDUDU_LISTED_COLUMN),
     0 DIDEDUDU_NAMEMAP_COLUMNS(DIDEDUDU_COUNTED_COLUMN), DIDEDUDU_NAMEMAP_KEY,
     2},
    {"pops", DIDEDUDU_POPS_COLUMNS(DIDEDUDU_LISTED_COLUMN),
     0 DIDEDUDU_POPS_COLUMNS(DIDEDUDU_COUNTED_COLUMN), DIDEDUDU_POPS_KEY, 2},
};
#undef DIDEDUDU_LISTED_COLUMN
#undef DIDEDUDU_COUNTED_COLUMN

// "INSERT INTO eq (name, ...) VALUES (?,...)", with the rowid first when
// rows are placed.
std::string insertSql(const TableColumns& table, bool with_rowid) {
  std::string sql = std::string("INSERT INTO ") + table.table + " (";
  sql += with_rowid ? std::string("rowid") + table.columns
                    : std::string(table.columns + 2);
  sql += ") VALUES (?";
  for (int i = with_rowid ? 0 : 1; i < table.count; ++i) sql += ",?";
  return sql + ")";
}

// "DELETE FROM pops WHERE rowid > 0 AND (who, what) = (?1, ?2)"
std::string removeBuiltInSql(const TableColumns& table) {
  std::string sql = std::string("DELETE FROM ") + table.table +
                    " WHERE rowid > 0 AND (" + table.key + ") = (?1";
  for (int i = 2; i <= table.key_columns; ++i) sql += ", ?" + std::to_string(i);
  return sql + ")";
}

// Prepares the statements of the three sections, in Section order.
bool prepareSections(sqlite3* db, Placement placement,
                     SectionStatements (&sections)[3]) {
  const bool placed = placement == Placement::kBefore;
  for (int i = 0; i < 3; ++i) {
    sections[i].key_columns = kTables[i].key_columns;
    if (sqlite3_prepare_v2(db, insertSql(kTables[i], placed).c_str(), -1,
                           &sections[i].insert.stmt, nullptr) != SQLITE_OK)
      return false;
    if (placed && sqlite3_prepare_v2(db, removeBuiltInSql(kTables[i]).c_str(),
                                     -1, &sections[i].remove_built_in.stmt,
                                     nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

// The section that `record` opens when it stands in `section`, or nothing
// when it is no marker there.
std::optional<Section> sectionOpenedBy(Section section,
                                       std::string_view record) {
  if (section == Section::kEq && record == kNamemapMarker)
    return Section::kNamemap;
  if (section == Section::kNamemap && record == kPopsMarker)
    return Section::kPops;
  return std::nullopt;
}

}  // namespace

std::string_view describeOutcome(RecordOutcome outcome) {
  switch (outcome) {
    case RecordOutcome::kInserted:
      return "inserted";
    case RecordOutcome::kSectionMarker:
      return "section marker";
    case RecordOutcome::kBadFormat:
      return "format: not a list of values";
    case RecordOutcome::kMarkerOutOfPlace:
      return "marker out of place";
    case RecordOutcome::kWrongValueCount:
      return "value count";
    case RecordOutcome::kNullForbidden:
      return "NULL in a column that forbids it";
    case RecordOutcome::kDuplicateKey:
      return "duplicate key";
    case RecordOutcome::kInsertFailed:
      return "refused by the database";
  }
  return "unknown";
}

EquipmentDatabase::EquipmentDatabase() = default;

EquipmentDatabase::~EquipmentDatabase() { close(); }

bool EquipmentDatabase::open() {
  close();
  // Before SQLite's first use in the process, or never.
  installAllocationGuard();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK ||
      sqlite3_exec(db_, kSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK ||
      !prepareConnection()) {
    close();
    return false;
  }
  return true;
}

bool EquipmentDatabase::prepareConnection() {
  next_placed_rowid_ = kFirstPlacedRowid;
  // Nothing attaches a database but the image's VACUUM (sealedImage).
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  if (!registerTextFunctions(db_)) return false;
  watchDeadlines();
  installReadOnlyRules();
  return true;
}

void EquipmentDatabase::close() {
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

bool EquipmentDatabase::loadUserDataFile(std::optional<std::string_view> data) {
  if (!data || db_ == nullptr) return false;
  LineRecordReader reader(*data);
  return loadRecords(reader, nullptr, Placement::kBefore).committed;
}

bool EquipmentDatabase::loadEmbeddedDataSet(
    std::optional<std::string_view> data) {
  if (!data || db_ == nullptr) return false;
  EmbeddedRecordReader reader(*data);
  return loadRecords(reader, nullptr).committed;
}

LoadSummary EquipmentDatabase::loadRecords(RecordReader& reader,
                                           LoadObserver* observer,
                                           Placement placement) {
  LoadSummary summary;
  if (db_ == nullptr) return summary;
  SectionStatements sections[3];
  if (!prepareSections(db_, placement, sections)) return summary;
  Transaction transaction(db_);
  if (!transaction.begun()) return summary;
  try {
    readRecords(reader, sections, placement, observer, &summary);
  } catch (const std::bad_alloc&) {
    // No memory left for a record's values: the source is not loaded at
    // all (the transaction rolls back), and start-up goes on.
    return summary;
  }
  summary.committed = transaction.commit();
  return summary;
}

void EquipmentDatabase::readRecords(RecordReader& reader,
                                    SectionStatements* sections,
                                    Placement placement, LoadObserver* observer,
                                    LoadSummary* summary) {
  Section section = Section::kEq;
  std::string_view record;
  size_t number = 0;
  while (reader.next(&record, &number)) {
    if (record == kEndMarker) {
      summary->ended = true;
      return;
    }
    ++summary->records;
    RecordOutcome outcome = RecordOutcome::kSectionMarker;
    if (std::optional<Section> next = sectionOpenedBy(section, record)) {
      section = *next;
    } else {
      outcome = insertRecord(sections[static_cast<int>(section)], section,
                             placement, record);
      if (outcome == RecordOutcome::kInserted) ++summary->inserted;
    }
    if (observer != nullptr)
      observer->onRecord(number, section, record, outcome);
  }
}

RecordOutcome EquipmentDatabase::insertRecord(SectionStatements& statements,
                                              Section section,
                                              Placement placement,
                                              std::string_view record) {
  if (record == kNamemapMarker || record == kPopsMarker || record == kEndMarker)
    return RecordOutcome::kMarkerOutOfPlace;
  if (!parseRecordInto(record, &record_values_))
    return RecordOutcome::kBadFormat;
  if (std::optional<RecordOutcome> refused =
          checkValues(section, record_values_))
    return *refused;
  std::optional<sqlite3_int64> rowid;
  if (placement == Placement::kBefore) rowid = next_placed_rowid_;
  const RecordOutcome outcome = insertValues(statements, record_values_, rowid);
  if (rowid && outcome == RecordOutcome::kInserted) ++next_placed_rowid_;
  return outcome;
}

}  // namespace didedudu
