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

// Binds `values` to `stmt` and runs it: one row into the section's table.
RecordOutcome insertValues(sqlite3_stmt* stmt,
                           const std::vector<RecordValue>& values) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < values.size(); ++i) {
    if (!bindValue(stmt, static_cast<int>(i + 1), values[i]))
      return RecordOutcome::kInsertFailed;
  }
  int rc = sqlite3_step(stmt);
  int extended = sqlite3_extended_errcode(sqlite3_db_handle(stmt));
  sqlite3_reset(stmt);
  if (rc == SQLITE_DONE) return RecordOutcome::kInserted;
  if (extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
      extended == SQLITE_CONSTRAINT_UNIQUE)
    return RecordOutcome::kDuplicateKey;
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

// "INSERT INTO table VALUES (?,...)" with one placeholder per column.
std::string insertSql(const char* table, int columns) {
  std::string sql = std::string("INSERT INTO ") + table + " VALUES (?";
  for (int i = 1; i < columns; ++i) sql += ",?";
  return sql + ")";
}

// Prepares the insert statements of the three sections, in Section order.
bool prepareInserts(sqlite3* db, Statement (&insert)[3]) {
  const std::string sql[] = {insertSql("eq", kEqColumnCount),
                             insertSql("namemap", 2), insertSql("pops", 2)};
  for (int i = 0; i < 3; ++i) {
    if (sqlite3_prepare_v2(db, sql[i].c_str(), -1, &insert[i].stmt, nullptr) !=
        SQLITE_OK)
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
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    close();
    return false;
  }
  if (sqlite3_exec(db_, kSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    close();
    return false;
  }
  watchDeadlines();
  sqlite3_exec(db_,
               "BEGIN; DELETE FROM eq; DELETE FROM pops; DELETE FROM namemap; "
               "COMMIT;",
               nullptr, nullptr, nullptr);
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
  return loadRecords(reader, nullptr).committed;
}

bool EquipmentDatabase::loadEmbeddedDataSet(
    std::optional<std::string_view> data) {
  if (!data || db_ == nullptr) return false;
  EmbeddedRecordReader reader(*data);
  return loadRecords(reader, nullptr).committed;
}

LoadSummary EquipmentDatabase::loadRecords(RecordReader& reader,
                                           LoadObserver* observer) {
  LoadSummary summary;
  if (db_ == nullptr) return summary;
  Statement insert[3];
  if (!prepareInserts(db_, insert)) return summary;
  Transaction transaction(db_);
  if (!transaction.begun()) return summary;
  sqlite3_stmt* const statements[] = {insert[0].stmt, insert[1].stmt,
                                      insert[2].stmt};
  try {
    readRecords(reader, statements, observer, &summary);
  } catch (const std::bad_alloc&) {
    // No memory left for a record's values: the source is not loaded at
    // all (the transaction rolls back), and start-up goes on.
    return summary;
  }
  summary.committed = transaction.commit();
  return summary;
}

void EquipmentDatabase::readRecords(RecordReader& reader,
                                    sqlite3_stmt* const insert[3],
                                    LoadObserver* observer,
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
      outcome =
          insertRecord(insert[static_cast<int>(section)], section, record);
      if (outcome == RecordOutcome::kInserted) ++summary->inserted;
    }
    if (observer != nullptr)
      observer->onRecord(number, section, record, outcome);
  }
}

RecordOutcome EquipmentDatabase::insertRecord(sqlite3_stmt* stmt,
                                              Section section,
                                              std::string_view record) {
  if (record == kNamemapMarker || record == kPopsMarker || record == kEndMarker)
    return RecordOutcome::kMarkerOutOfPlace;
  if (!parseRecordInto(record, &record_values_))
    return RecordOutcome::kBadFormat;
  if (std::optional<RecordOutcome> refused =
          checkValues(section, record_values_))
    return *refused;
  return insertValues(stmt, record_values_);
}

}  // namespace didedudu
