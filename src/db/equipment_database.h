// The in-memory equipment database, the core's bottom floor (it sees only
// util and SQLite): the tables declared in resources/schema.txt, the
// loading of the two data sources, and bounded statement execution for the
// query commands and the item renderers.
#ifndef DIDEDUDU_DB_EQUIPMENT_DATABASE_H_
#define DIDEDUDU_DB_EQUIPMENT_DATABASE_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_loader.h"
#include "db/row_view.h"

struct sqlite3;
struct sqlite3_stmt;

namespace didedudu {

inline constexpr char kDbInitFailedMessage[] = "failed to init db subsystem";
inline constexpr char kCorruptExeMessage[] =
    "Corrupt exe, please download a new copy";
inline constexpr char kUserDataFileName[] = "didedudu.csv";
inline constexpr char kLoadLogFileName[] = "didedudu.log";
// The longest statement that executeReadOnly compiles. Player SQL is a
// condition typed on one line; the bound also limits how many costly
// function calls one row of it can make between two deadline checks.
inline constexpr int kPlayerSqlLength = 1024;

// Called once per result row; the RowView lives for that call only.
using RowCallback = std::function<void(const RowView& row)>;

class EquipmentDatabase {
 public:
  // `directory` is where didedudu.csv is read and didedudu.log written:
  // empty for the current working directory, else a path ending in '/'.
  explicit EquipmentDatabase(std::string directory = "");
  ~EquipmentDatabase();  // closes the database
  EquipmentDatabase(const EquipmentDatabase&) = delete;
  EquipmentDatabase& operator=(const EquipmentDatabase&) = delete;

  // Opens ":memory:", creates the three tables and empties them. False when
  // the database or its schema cannot be made (the caller shows
  // kDbInitFailedMessage and ends start-up). The first open() in the
  // process must come before any other use of SQLite: it puts in place the
  // allocator that bounds player SQL while it compiles.
  bool open();

  // Loads didedudu.csv in one transaction. With `masslog` on, first appends
  // "PDB OK\n" to didedudu.log. False when the file cannot be opened or the
  // transaction cannot begin or commit; records that add no row are skipped
  // in silence.
  bool loadUserDataFile(bool masslog);

  // Loads the embedded data set, read where it lies, in one transaction.
  // `data` is nullopt when the program lacks it: then false (the caller
  // shows kCorruptExeMessage). Also false when the transaction cannot begin
  // or commit. With `masslog` on, first appends "PDB OK\n".
  bool loadEmbeddedDataSet(bool masslog, std::optional<std::string_view> data);

  // Loads records from `reader` in one transaction, telling `observer` (may
  // be null) what became of each. Used by the two loaders and the data check.
  // When the transaction cannot begin, nothing is read; when COMMIT fails,
  // the rows are rolled back if the transaction is still open. Either way
  // the summary's `committed` is false.
  LoadSummary loadRecords(RecordReader& reader, LoadObserver* observer);

  // Closes the database; further calls fail. Safe to call twice.
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Executes one or more statements of the program's own making, calling
  // `callback` (may be empty) per result row. Returns true on success; on
  // failure stores the database's message in *error when it is not null.
  // Every statement is bounded by statementTimeLimit().
  bool execute(std::string_view sql, const RowCallback& callback,
               std::string* error);

  // Executes a statement that holds player-written SQL. It runs only when
  // the whole text is exactly one statement that only reads, calls no
  // function that reaches outside the query, and is at most
  // kPlayerSqlLength bytes long; anything else fails with a message and
  // executes nothing. Compiling and running together are bounded by
  // readOnlyTimeLimit() (past it the statement fails with "interrupted"),
  // and may grow SQLite's heap by 4 MiB at most (past it, "out of
  // memory").
  bool executeReadOnly(std::string_view sql, const RowCallback& callback,
                       std::string* error);

  // How long one statement may run before it is interrupted. A player's
  // query that never ends must not freeze the relay.
  void setStatementTimeLimit(std::chrono::milliseconds limit) {
    time_limit_ = limit;
  }
  std::chrono::milliseconds statementTimeLimit() const { return time_limit_; }
  // Player SQL gets half of it: a qeq answer runs the player's tail twice
  // (the count, then the rows), and the whole answer must come within the
  // statement time limit.
  std::chrono::milliseconds readOnlyTimeLimit() const {
    return time_limit_ / 2;
  }

  // A flag (borrowed, may be null) that stops the statement under way once
  // it is set, and fails every later one with "interrupted" for as long as
  // it stays set: it is checked before each statement and by the progress
  // handler. Another thread may set it (and call interrupt()); set the
  // pointer itself before statements run.
  void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
  // sqlite3_interrupt: ends the statement under way at its next step. Any
  // thread, while the database is open.
  void interrupt();

  // The raw handle, for benchmarks and tests; owned by this object.
  sqlite3* handle() const { return db_; }

 private:
  // Lets the progress handler stop a statement at deadline_ or when
  // cancel_ is set.
  void watchDeadlines();
  static int progressHandler(void* self);
  bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }
  bool appendLoadLog(bool masslog) const;
  // Reads the records up to END into the tables, `insert` holding the
  // insert statements of the three sections in Section order.
  void readRecords(RecordReader& reader, sqlite3_stmt* const insert[3],
                   LoadObserver* observer, LoadSummary* summary);
  RecordOutcome insertRecord(sqlite3_stmt* stmt, Section section,
                             std::string_view record);
  bool runOwnStatements(std::string_view sql, const RowCallback& callback,
                        std::string* error);
  bool runPlayerStatement(std::string_view sql, const RowCallback& callback,
                          std::string* error);
  bool runStatement(sqlite3_stmt* stmt, const RowCallback& callback,
                    std::string* error,
                    std::chrono::steady_clock::time_point deadline);

  std::string directory_;
  sqlite3* db_ = nullptr;
  std::chrono::milliseconds time_limit_{1000};
  // When the statement under way must stop (the progress handler reads it);
  // max() while none runs. A statement run from a row callback keeps the
  // outer statement's deadline.
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* cancel_ = nullptr;
  std::vector<RecordValue> record_values_;  // reused by insertRecord
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQUIPMENT_DATABASE_H_
