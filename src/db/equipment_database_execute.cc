// EquipmentDatabase's statement execution: every statement bounded in
// time, and player SQL also in what it may do, how long it may be and how
// much memory it may take.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "db/allocation_guard.h"
#include "db/equipment_database.h"
#include "util/status.h"

namespace didedudu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSingleSelectMessage[] =
    "only one statement that reads (a select) may be run";
constexpr char kInterruptedMessage[] = "interrupted";

// How much SQLite's heap may grow while player SQL runs. The whole data set
// takes 1.3 MB, and sorting every item by three text columns 0.5 MB more.
// Past it, the statement fails with "out of memory".
constexpr std::size_t kPlayerHeapBudget = 4 << 20;

// How many virtual machine steps pass between two looks at the cancel flag
// and the deadline watch's flag. SQLite looks only where a loop jumps back,
// so one row's expressions always run whole; the fewer steps between looks,
// the fewer costly calls (a long LIKE, instr or printf) fit in before a
// deadline is noticed. A look is two flag loads, no clock read.
constexpr int kProgressSteps = 32;

// Watches a statement's deadline for as long as it lives. A statement run
// from a row callback never extends the deadline of the statement around
// it.
class DeadlineScope {
 public:
  DeadlineScope(DeadlineWatch* watch, Clock::time_point deadline)
      : watch_(watch), saved_(watch->arm(deadline)) {}
  ~DeadlineScope() { watch_->restore(saved_); }
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

 private:
  DeadlineWatch* watch_;
  Clock::time_point saved_;
};

// Functions that reach outside the query: loading code, FTS3's tokenizer
// pointer (readable and writable), the library's error log, its build
// options. The build leaves out all but sqlite_log; a player's SQL may call
// none of them whatever the build.
constexpr const char* kDeniedFunctions[] = {
    "load_extension", "fts3_tokenizer", "sqlite_log",
    "sqlite_compileoption_used", "sqlite_compileoption_get"};

// Player-written SQL may only read: no writes, attaches, pragmas or
// functions with effects outside the query, even inside an otherwise valid
// select. The rules hold while *context (the database's "player statement
// under way" flag) is set; the program's own statements pass.
//
// The authorizer is installed once, when the database opens, and never
// switched: installing or removing one expires every prepared statement, and
// a statement that SQLite then compiles again inside sqlite3_step would run
// without the rules (and free what its column names pointed at).
int authorize(void* context, int action, const char*, const char* arg2,
              const char*, const char*) {
  if (!*static_cast<const bool*>(context)) return SQLITE_OK;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      for (const char* denied : kDeniedFunctions) {
        if (arg2 != nullptr && sqlite3_stricmp(arg2, denied) == 0)
          return SQLITE_DENY;
      }
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// Sets the "player statement under way" flag for as long as it lives; the
// flag is down again when a row callback runs, so that statements of the
// program's own made there compile under no rules.
class PlayerRules {
 public:
  PlayerRules(bool* flag, bool on) : flag_(flag), saved_(*flag) { *flag_ = on; }
  ~PlayerRules() { *flag_ = saved_; }
  PlayerRules(const PlayerRules&) = delete;
  PlayerRules& operator=(const PlayerRules&) = delete;

 private:
  bool* flag_;
  bool saved_;
};

// The tighter limits of player SQL, in force while it compiles.
class PlayerCompileLimits {
 public:
  explicit PlayerCompileLimits(sqlite3* db)
      : db_(db),
        saved_sql_length_(
            sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kPlayerSqlLength)) {}
  ~PlayerCompileLimits() {
    sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, saved_sql_length_);
  }
  PlayerCompileLimits(const PlayerCompileLimits&) = delete;
  PlayerCompileLimits& operator=(const PlayerCompileLimits&) = delete;

 private:
  sqlite3* db_;
  int saved_sql_length_;
};

// SQLite's own account of its last failure on `db`, with a code saying
// what kind it was.
Status sqliteError(sqlite3* db) {
  if (db == nullptr)
    return Status(Status::Code::kIoError, "database is closed");
  Status::Code code;
  switch (sqlite3_errcode(db)) {
    case SQLITE_INTERRUPT:
      code = Status::Code::kTimedOut;
      break;
    case SQLITE_NOMEM:
      code = Status::Code::kUnavailable;
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      code = Status::Code::kCorruption;
      break;
    case SQLITE_ERROR:
    case SQLITE_AUTH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      code = Status::Code::kInvalidArgument;
      break;
    default:
      code = Status::Code::kIoError;
      break;
  }
  return Status(code, sqlite3_errmsg(db));
}

// A statement the rules of player SQL (or of any statement) refuse.
Status refused(const char* message) {
  return Status(Status::Code::kInvalidArgument, message);
}

Status interrupted() {
  return Status(Status::Code::kTimedOut, kInterruptedMessage);
}

// The statements compiled from one text, finalized together on every path
// out.
class StatementList {
 public:
  StatementList() = default;
  StatementList(const StatementList&) = delete;
  StatementList& operator=(const StatementList&) = delete;
  ~StatementList() {
    for (sqlite3_stmt* stmt : list_) sqlite3_finalize(stmt);
  }

  void add(sqlite3_stmt* stmt) { list_.push_back(stmt); }
  const std::vector<sqlite3_stmt*>& all() const { return list_; }

 private:
  std::vector<sqlite3_stmt*> list_;
};

// Compiles every statement of `sql` into *statements. Player SQL
// (`*player_rules` set by the caller) is compiled under the read-only
// rules; when its second statement fails to compile, the message says that
// only one may be run.
Status compileStatements(sqlite3* db, std::string_view sql, bool read_only,
                         StatementList* statements) {
  const char* text = sql.data();
  const char* end = sql.data() + sql.size();
  while (text < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text, static_cast<int>(end - text), &stmt,
                           &tail) != SQLITE_OK) {
      if (read_only && !statements->all().empty())
        return refused(kSingleSelectMessage);
      return sqliteError(db);
    }
    if (stmt != nullptr) statements->add(stmt);
    if (tail == nullptr || tail <= text) break;
    text = tail;
  }
  return Status();
}

// Binds `params` to ?1, ?2, ... of `stmt`, as texts (copied: the caller's
// views need not outlive the call).
Status bindParams(sqlite3* db, sqlite3_stmt* stmt, const SqlParams& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                          static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      return sqliteError(db);
  }
  return Status();
}

// Player SQL runs only as exactly one statement that only reads.
Status isSingleRead(const StatementList& statements) {
  const std::vector<sqlite3_stmt*>& all = statements.all();
  if (all.size() == 1 && sqlite3_stmt_readonly(all[0])) return Status();
  return refused(all.empty() ? "no statement" : kSingleSelectMessage);
}

// Steps `stmt` to its end, handing every row to `callback` (may be empty).
// Each step of player SQL runs under the read-only rules: SQLite may
// compile the statement again inside a step. Nothing is taken from the
// statement before a step and used after it, as a step that compiles again
// frees the old statement's names and values. Returns the last step's
// result: SQLITE_DONE when all went well.
int stepRows(sqlite3_stmt* stmt, const RowCallback& callback,
             bool* player_rules, bool read_only) {
  std::vector<const char*> values;
  for (;;) {
    int rc;
    {
      PlayerRules rules(player_rules, read_only);
      rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_ROW) return rc;
    if (!callback) continue;
    const int columns = sqlite3_data_count(stmt);
    values.resize(columns);
    for (int i = 0; i < columns; ++i)
      values[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    callback(RowView(columns, values.data()));
  }
}

// A statement can be run on `db`: it is open and the text holds no NUL
// (SQLite would stop reading there, and run a prefix of what was meant).
Status canRun(sqlite3* db, std::string_view sql) {
  if (db == nullptr) return sqliteError(nullptr);
  if (sql.find('\0') != std::string_view::npos)
    return refused("the statement holds a NUL byte");
  return Status();
}

}  // namespace

void EquipmentDatabase::watchDeadlines() {
  // Values, patterns and statements are bounded when SQLite is built
  // (cmake/sqlite.cmake): no single call runs long. The deadline of the
  // statement under way (through the watch's flag), and the cancel flag, are
  // checked between steps.
  sqlite3_progress_handler(db_, kProgressSteps, progressHandler, this);
}

int EquipmentDatabase::progressHandler(void* self) {
  const auto* db = static_cast<const EquipmentDatabase*>(self);
  return db->cancelled() || db->deadline_watch_.late();
}

void EquipmentDatabase::interrupt() {
  if (db_ != nullptr) sqlite3_interrupt(db_);
}

void EquipmentDatabase::installReadOnlyRules() {
  player_rules_ = false;
  sqlite3_set_authorizer(db_, authorize, &player_rules_);
}

Status EquipmentDatabase::execute(std::string_view sql,
                                  const RowCallback& callback) {
  return execute(sql, SqlParams(), callback);
}

Status EquipmentDatabase::execute(std::string_view sql, const SqlParams& params,
                                  const RowCallback& callback) {
  Status status = canRun(db_, sql);
  if (!status.ok()) return status;
  StatementList statements;
  status = compileStatements(db_, sql, /*read_only=*/false, &statements);
  if (!status.ok()) return status;
  for (sqlite3_stmt* stmt : statements.all()) {
    status = bindParams(db_, stmt, params);
    if (!status.ok()) return status;
    status = runStatement(stmt, /*read_only=*/false, callback,
                          Clock::now() + time_limit_);
    if (!status.ok()) return status;
  }
  return Status();
}

Status EquipmentDatabase::executeReadOnly(std::string_view sql,
                                          const RowCallback& callback) {
  Status status = canRun(db_, sql);
  if (!status.ok()) return status;
  // One deadline for compiling and running: compiling can take as long as
  // running, and only the allocator sees it happen.
  const Clock::time_point deadline = Clock::now() + readOnlyTimeLimit();
  DeadlineScope progress_deadline(&deadline_watch_, deadline);
  AllocationGuard guard(deadline_watch_.lateFlag(), kPlayerHeapBudget);
  // Everything is compiled first: player SQL must prove to be exactly one
  // reading statement before any of it runs.
  StatementList statements;
  {
    PlayerCompileLimits limits(db_);
    PlayerRules rules(&player_rules_, true);
    status = compileStatements(db_, sql, /*read_only=*/true, &statements);
  }
  if (status.ok()) status = isSingleRead(statements);
  if (status.ok()) {
    status = runStatement(statements.all()[0], /*read_only=*/true, callback,
                          deadline);
  }
  // An allocation refused for the deadline shows as "out of memory"; say
  // what happened.
  if (!status.ok() && guard.refusedLate()) return interrupted();
  return status;
}

Status EquipmentDatabase::runStatement(sqlite3_stmt* stmt, bool read_only,
                                       const RowCallback& callback,
                                       Clock::time_point deadline) {
  // sqlite3_interrupt is forgotten once no statement runs; the flag is not.
  if (cancelled()) return interrupted();
  // A row callback may run statements of its own; they run under the outer
  // statement's deadline.
  DeadlineScope scope(&deadline_watch_, deadline);
  if (stepRows(stmt, callback, &player_rules_, read_only) != SQLITE_DONE)
    return sqliteError(db_);
  return Status();
}

}  // namespace didedudu
