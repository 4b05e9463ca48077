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
#include "db/deadline_watch.h"
#include "db/row_view.h"
#include "util/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace didedudu {

// The user data file and the load log, in the working directory; the front
// end reads and writes them (LocalFiles), the loaders see only bytes.
inline constexpr char kUserDataFileName[] = "didedudu.csv";
inline constexpr char kLoadLogFileName[] = "didedudu.log";
inline constexpr char kLoadLogLine[] = "PDB OK\n";
// The longest statement that executeReadOnly compiles. Player SQL is a
// condition typed on one line; the bound also limits how many costly
// function calls one row of it can make between two deadline checks.
inline constexpr int kPlayerSqlLength = 1024;

// Where the rows of a load go among the rows already there. Answers list
// rows in the order they are stored, so it decides the order of answers.
enum class Placement {
  // After every row: the built-in data set.
  kAfter,
  // Before every built-in row, in the order read, each taking the place of
  // the built-in row with the same key: the user data file, whether it is
  // loaded before the data set or on top of its image. Within the load the
  // first record of a key wins, as in any load.
  kBefore,
};

struct SectionStatements;

// Called once per result row; the RowView lives for that call only.
using RowCallback = std::function<void(const RowView& row)>;

// Values for the parameters ?1, ?2, ... of a statement, bound as texts.
using SqlParams = std::vector<std::string_view>;

// Owned by whoever made it (the session, the data check, a tool) and used
// by one thread at a time: the thread that opens and loads it, and in the
// proxy from then on the query worker alone. Only interrupt() and the
// cancel flag may be touched from another thread. Row callbacks and the
// load observer run synchronously on the calling thread, inside the call;
// a row callback may run a statement of its own.
class EquipmentDatabase {
 public:
  EquipmentDatabase();
  ~EquipmentDatabase();  // closes the database
  EquipmentDatabase(const EquipmentDatabase&) = delete;
  EquipmentDatabase& operator=(const EquipmentDatabase&) = delete;

  // Opens ":memory:", creates the three empty tables. False when
  // the database or its schema cannot be made (start-up cannot go on).
  // The first open() in the process must come before any other use of
  // SQLite: it puts in place the allocator that bounds player SQL while it
  // compiles.
  bool open();

  // Loads the user data file's bytes (`data`, nullopt when there is no
  // file or it is not used) in one transaction. False when there are no
  // bytes or the transaction cannot begin or commit; records that add no
  // row are skipped in silence. Reads nothing but `data`, throws nothing.
  bool loadUserDataFile(std::optional<std::string_view> data);

  // Loads the embedded data set, read where it lies, in one transaction.
  // `data` is nullopt when the program lacks it: then false (start-up
  // tells the user that the data set is damaged). Also false when the
  // transaction cannot begin or commit.
  bool loadEmbeddedDataSet(std::optional<std::string_view> data);

  // Loads records from `reader` in one transaction, telling `observer` (may
  // be null) what became of each. Used by the two loaders and the data check.
  // When the transaction cannot begin, nothing is read; when COMMIT fails,
  // the rows are rolled back if the transaction is still open, and so they
  // are when memory runs out midway. Either way the summary's `committed`
  // is false. Throws nothing.
  LoadSummary loadRecords(RecordReader& reader, LoadObserver* observer,
                          Placement placement = Placement::kAfter);

  // Opens the database from a sealed image (database_image.h), instead of
  // open(): false, with the database closed, when the seal is broken or
  // SQLite refuses the image. When `writable`, SQLite works on a copy, and
  // `sealed` need not outlive the call; otherwise it reads `sealed` where it
  // lies, which must then outlive the database, and no row can be added.
  bool openImage(std::string_view sealed, bool writable = true);

  // The sealed image of the database as it stands (compacted first), or
  // the failure (SQLite's message) when SQLite cannot make one. For the
  // build's image tool.
  Expected<std::string> sealedImage();

  // Closes the database; further calls fail. Safe to call twice.
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Executes one or more statements of the program's own making, calling
  // `callback` (may be empty) per result row. On failure the Status holds
  // the database's message.
  // Every statement is bounded by statementTimeLimit(). `params` are bound
  // to the parameters of every statement: what a player typed goes there,
  // never into the text.
  Status execute(std::string_view sql, const RowCallback& callback);
  Status execute(std::string_view sql, const SqlParams& params,
                 const RowCallback& callback);

  // Executes a statement that holds player-written SQL. It runs only when
  // the whole text is exactly one statement that only reads, calls no
  // function that reaches outside the query, and is at most
  // kPlayerSqlLength bytes long; anything else fails (kInvalidArgument,
  // with a message) and executes nothing. The rules hold from compiling to
  // the last step, including any step in which SQLite compiles the
  // statement again.
  // Compiling and running together are bounded by
  // readOnlyTimeLimit() (past it the statement fails with "interrupted"),
  // and may grow SQLite's heap by 4 MiB at most (past it, "out of
  // memory").
  Status executeReadOnly(std::string_view sql, const RowCallback& callback);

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
  // Everything a new connection gets besides its tables: the program's
  // functions, the deadline watch and the read-only rules. False when SQLite
  // refuses any of it.
  bool prepareConnection();
  // Lets the progress handler stop a statement once deadline_watch_ or the
  // cancel flag says so.
  void watchDeadlines();
  // Installs the one authorizer, which applies the read-only rules of
  // player SQL while player_rules_ is set.
  void installReadOnlyRules();
  static int progressHandler(void* self);
  bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }
  // Reads the records up to END into the tables, `insert` holding the
  // insert statements of the three sections in Section order.
  void readRecords(RecordReader& reader, SectionStatements* sections,
                   Placement placement, LoadObserver* observer,
                   LoadSummary* summary);
  RecordOutcome insertRecord(SectionStatements& statements, Section section,
                             Placement placement, std::string_view record);
  Status runStatement(sqlite3_stmt* stmt, bool read_only,
                      const RowCallback& callback,
                      std::chrono::steady_clock::time_point deadline);

  sqlite3* db_ = nullptr;
  std::chrono::milliseconds time_limit_{1000};
  // Raises its flag when the statement under way must stop (the progress
  // handler and the allocation guard read it). A statement run from a row
  // callback keeps the outer statement's deadline.
  DeadlineWatch deadline_watch_;
  // Set while a player statement compiles or steps: the authorizer then
  // applies the read-only rules.
  bool player_rules_ = false;
  const std::atomic<bool>* cancel_ = nullptr;
  std::vector<RecordValue> record_values_;  // reused by insertRecord
  // The rowid of the next row placed before the built-in ones: these count
  // up from far below zero, and built-in rows have positive rowids.
  static constexpr long long kFirstPlacedRowid = -(1LL << 62);
  long long next_placed_rowid_ = kFirstPlacedRowid;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQUIPMENT_DATABASE_H_
