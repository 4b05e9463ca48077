#include "db/equipment_database.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "db/schema.h"

namespace didedudu {
namespace {

// Interrupts a statement that runs past its deadline.
struct Deadline {
  std::chrono::steady_clock::time_point at;
};

constexpr char kSingleSelectMessage[] =
    "only one statement that reads (a select) may be run";

int progressHandler(void* context) {
  auto* deadline = static_cast<Deadline*>(context);
  return std::chrono::steady_clock::now() > deadline->at ? 1 : 0;
}

// Player-written SQL may only read: no writes, attaches, pragmas or
// extension loading, even inside an otherwise valid select.
int readOnlyAuthorizer(void*, int action, const char* arg1, const char* arg2,
                       const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (arg2 != nullptr && sqlite3_stricmp(arg2, "load_extension") == 0)
        return SQLITE_DENY;
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

void storeError(sqlite3* db, std::string* error) {
  if (error != nullptr) *error = db ? sqlite3_errmsg(db) : "database is closed";
}

// A statement that is reset and finalized on every path out.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  }
  ~Transaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_;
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

EquipmentDatabase::EquipmentDatabase(std::string directory)
    : directory_(std::move(directory)) {}

EquipmentDatabase::~EquipmentDatabase() { close(); }

bool EquipmentDatabase::open() {
  close();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    close();
    return false;
  }
  if (sqlite3_exec(db_, kSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    close();
    return false;
  }
  // No item value comes near 1 MB. A player's qeq that makes a huge string
  // or blob (randomblob, zeroblob and the like) then fails at once, not
  // after running past the time limit and eating memory inside one step.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, 1000000);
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

bool EquipmentDatabase::appendLoadLog(bool masslog) const {
  if (!masslog) return false;
  std::string path = directory_ + kLoadLogFileName;
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fputs("PDB OK\n", f);
    std::fclose(f);
    return true;
  }
  return false;
}

bool EquipmentDatabase::loadUserDataFile(bool masslog) {
  appendLoadLog(masslog);
  if (db_ == nullptr) return false;
  std::ifstream in(directory_ + kUserDataFileName, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  LineRecordReader reader(data);
  loadRecords(reader, nullptr);
  return true;
}

bool EquipmentDatabase::loadEmbeddedDataSet(
    bool masslog, std::optional<std::string_view> data) {
  appendLoadLog(masslog);
  if (!data || db_ == nullptr) return false;
  EmbeddedRecordReader reader(*data);
  loadRecords(reader, nullptr);
  return true;
}

LoadSummary EquipmentDatabase::loadRecords(RecordReader& reader,
                                           LoadObserver* observer) {
  LoadSummary summary;
  if (db_ == nullptr) return summary;

  static constexpr const char* kInsertSql[] = {
      "INSERT INTO eq VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
      "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      "INSERT INTO namemap VALUES (?,?)",
      "INSERT INTO pops VALUES (?,?)",
  };
  Statement insert[3];
  for (int i = 0; i < 3; ++i) {
    if (sqlite3_prepare_v2(db_, kInsertSql[i], -1, &insert[i].stmt, nullptr) !=
        SQLITE_OK)
      return summary;
  }

  Transaction transaction(db_);
  Section section = Section::kEq;
  std::string_view record;
  size_t number = 0;
  while (reader.next(&record, &number)) {
    if (record == kEndMarker) {
      summary.ended = true;
      break;
    }
    ++summary.records;
    RecordOutcome outcome;
    if (section == Section::kEq && record == kNamemapMarker) {
      section = Section::kNamemap;
      outcome = RecordOutcome::kSectionMarker;
    } else if (section == Section::kNamemap && record == kPopsMarker) {
      section = Section::kPops;
      outcome = RecordOutcome::kSectionMarker;
    } else {
      outcome =
          insertRecord(insert[static_cast<int>(section)].stmt, section, record);
      if (outcome == RecordOutcome::kInserted) ++summary.inserted;
    }
    if (observer != nullptr)
      observer->onRecord(number, section, record, outcome);
  }
  return summary;
}

RecordOutcome EquipmentDatabase::insertRecord(sqlite3_stmt* stmt,
                                              Section section,
                                              std::string_view record) {
  if (record == kNamemapMarker || record == kPopsMarker || record == kEndMarker)
    return RecordOutcome::kMarkerOutOfPlace;
  std::vector<RecordValue>* values = &record_values_;
  if (!parseRecordInto(record, values)) return RecordOutcome::kBadFormat;
  const size_t columns = section == Section::kEq ? kEqColumnCount : 2;
  if (values->size() != columns) return RecordOutcome::kWrongValueCount;
  for (size_t i = 0; i < columns; ++i) {
    bool not_null = section == Section::kEq ? kEqColumnNotNull[i] : true;
    if (not_null && (*values)[i].type == RecordValue::Type::kNull)
      return RecordOutcome::kNullForbidden;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < columns; ++i) {
    if (!bindValue(stmt, static_cast<int>(i + 1), (*values)[i]))
      return RecordOutcome::kInsertFailed;
  }
  int rc = sqlite3_step(stmt);
  int extended = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt);
  if (rc == SQLITE_DONE) return RecordOutcome::kInserted;
  if (extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
      extended == SQLITE_CONSTRAINT_UNIQUE)
    return RecordOutcome::kDuplicateKey;
  return RecordOutcome::kInsertFailed;
}

bool EquipmentDatabase::execute(std::string_view sql,
                                const RowCallback& callback,
                                std::string* error) {
  return runStatements(sql, callback, error, /*read_only=*/false);
}

bool EquipmentDatabase::executeReadOnly(std::string_view sql,
                                        const RowCallback& callback,
                                        std::string* error) {
  return runStatements(sql, callback, error, /*read_only=*/true);
}

bool EquipmentDatabase::runStatements(std::string_view sql,
                                      const RowCallback& callback,
                                      std::string* error, bool read_only) {
  if (db_ == nullptr) {
    storeError(nullptr, error);
    return false;
  }
  if (sql.find('\0') != std::string_view::npos) {
    if (error != nullptr) *error = "the statement holds a NUL byte";
    return false;
  }
  // Compile everything first: player SQL must prove to be exactly one
  // reading statement before any of it runs.
  std::vector<sqlite3_stmt*> statements;
  struct Finalizer {
    std::vector<sqlite3_stmt*>& list;
    ~Finalizer() {
      for (sqlite3_stmt* s : list) sqlite3_finalize(s);
    }
  } finalizer{statements};

  if (read_only) sqlite3_set_authorizer(db_, readOnlyAuthorizer, nullptr);
  const char* text = sql.data();
  const char* end = sql.data() + sql.size();
  bool ok = true;
  while (text < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, text, static_cast<int>(end - text), &stmt,
                                &tail);
    if (rc != SQLITE_OK) {
      storeError(db_, error);
      if (read_only && !statements.empty() && error != nullptr)
        *error = kSingleSelectMessage;
      ok = false;
      break;
    }
    if (stmt != nullptr) statements.push_back(stmt);
    if (tail == nullptr || tail <= text) break;
    text = tail;
  }
  if (read_only) sqlite3_set_authorizer(db_, nullptr, nullptr);
  if (!ok) return false;
  if (read_only) {
    if (statements.size() != 1) {
      if (error != nullptr)
        *error = statements.empty() ? "no statement" : kSingleSelectMessage;
      return false;
    }
    if (!sqlite3_stmt_readonly(statements[0])) {
      if (error != nullptr) *error = kSingleSelectMessage;
      return false;
    }
  }

  std::vector<const char*> values;
  std::vector<const char*> names;
  for (sqlite3_stmt* stmt : statements) {
    // A row callback may run statements of its own (a lookup per row); they
    // run under the outer statement's deadline.
    Deadline deadline{std::chrono::steady_clock::now() + time_limit_};
    const bool outermost = !in_statement_;
    if (outermost) {
      sqlite3_progress_handler(db_, 1000, progressHandler, &deadline);
      in_statement_ = true;
    }
    const int columns = sqlite3_column_count(stmt);
    names.assign(columns, nullptr);
    for (int i = 0; i < columns; ++i) names[i] = sqlite3_column_name(stmt, i);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!callback) continue;
      values.assign(columns, nullptr);
      for (int i = 0; i < columns; ++i)
        values[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      callback(RowView(columns, values.data(), names.data()));
    }
    if (outermost) {
      sqlite3_progress_handler(db_, 0, nullptr, nullptr);
      in_statement_ = false;
    }
    if (rc != SQLITE_DONE) {
      storeError(db_, error);
      return false;
    }
  }
  return true;
}

}  // namespace didedudu
