// Player SQL that tries to stall the relay, to grow without bound or to
// write: each statement fails with a message or gives a bounded answer, and
// the tables stay as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "db/allocation_guard.h"
#include "db/equipment_database.h"
#include "support/compile_blowups.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

using testing::countRows;
using testing::cteChainCondition;
using testing::eqRecord;
using testing::loadLines;
using testing::nestedSubqueriesCondition;

class HostileSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadLines(&db_,
              {eqRecord("yeti fur boots"), eqRecord("a long sword"),
               eqRecord("a battle band"), "NAMEMAP",
               "'a long sword', 'a sword'", "POPS", "'an orc', 'a sword'"});
    // Player SQL gets half: 100 ms.
    db_.setStatementTimeLimit(std::chrono::milliseconds(200));
    before_ = state();
  }

  // Everything that no player SQL may change: the rows of each table and
  // SQLite's count of changed rows.
  std::string state() {
    return std::to_string(countRows(&db_, "eq")) + " " +
           std::to_string(countRows(&db_, "namemap")) + " " +
           std::to_string(countRows(&db_, "pops")) + " " +
           std::to_string(sqlite3_total_changes(db_.handle()));
  }

  // Runs a qeq-style count; on success `result` is the count.
  bool count(const std::string& tail, std::string* result) {
    const Status status = db_.executeReadOnly(
        "select count(*) from eq " + tail,
        [&](const RowView& row) { result->assign(row.value(0)); });
    if (!status.ok()) *result = status.message();
    return status.ok();
  }

  EquipmentDatabase db_;
  std::string before_;
};

// Each case either fails with one of the messages in `outcome` ('|'
// between them) or, when `ok`, answers with the count in `outcome`.
struct Case {
  const char* name;
  std::string tail;
  bool ok;
  const char* outcome;
};

TEST_F(HostileSqlTest, TailsFailOrStayBoundedAndWriteNothing) {
  const std::string kTooBig = "string or blob too big";
  const std::string kStopped = "interrupted|out of memory";
  const Case kCases[] = {
      // Values that one call would build for seconds.
      {"printf precision 1e9",
       "where length(printf('%.*c', 1000000000, 'x')) > 0", false,
       kTooBig.c_str()},
      {"printf precision INT_MAX",
       "where 1 and length(printf('%.*c', 2147483647, 'x')) > 0", false,
       kTooBig.c_str()},
      {"printf width", "where length(printf('%2147483000d', 1)) > 0", false,
       kTooBig.c_str()},
      {"printf float digits", "where length(printf('%.2147483000f', 1.5)) > 0",
       false, kTooBig.c_str()},
      {"instr of two long texts",
       "where instr(printf('%.*c',999990,'a'), printf('%.*c',400000,'a')||'b')",
       false, kTooBig.c_str()},
      {"zeroblob", "where length(zeroblob(900000000))", false, kTooBig.c_str()},
      {"randomblob", "where length(randomblob(2000000))", false,
       kTooBig.c_str()},
      {"replace that grows",
       "where length(replace(printf('%.*c',4000,'a'),'a','bb'))", false,
       kTooBig.c_str()},
      {"group_concat past the value limit",
       "where (with recursive r(i) as (select 1 union all select i+1 from r "
       "limit 5000) select length(group_concat(i)) from r)",
       false, kTooBig.c_str()},
      {"LIKE pattern too long",
       "where name like printf('%.*c', 200, '%') || 'b'", false,
       "LIKE or GLOB pattern too complex"},
      {"GLOB pattern too long",
       "where name glob printf('%.*c', 200, '*') || 'b'", false,
       "LIKE or GLOB pattern too complex"},
      // Work that never ends, or grows as it compiles.
      {"endless recursive CTE",
       "where (with recursive r(i) as (select 1 union all select i+1 from r) "
       "select count(*) from r)",
       false, "interrupted"},
      {"nested subqueries flattened", nestedSubqueriesCondition(12), false,
       kStopped.c_str()},
      {"chain of common table expressions", cteChainCondition(10), false,
       kStopped.c_str()},
      // Functions that reach outside the query.
      {"fts3_tokenizer writes a pointer",
       "where name='yeti fur boots' and fts3_tokenizer('simple', "
       "x'4141414141414141') is not null",
       false, "no such function: fts3_tokenizer"},
      {"load_extension", "where load_extension('/tmp/x.so') is null", false,
       "no such function: load_extension"},
      {"sqlite_log", "where sqlite_log(1, 'x') is null", false,
       "not authorized to use function: sqlite_log"},
      {"compile options", "where sqlite_compileoption_used('THREADSAFE=0')",
       false, "no such function: sqlite_compileoption_used"},
      {"json", "where json_valid('{}')", false, "no such function: json_valid"},
      // Writes and more than one statement.
      {"second statement deletes", "where 1; delete from eq", false,
       "only one statement that reads (a select) may be run"},
      {"attach", "where 1; attach ':memory:' as x", false,
       "only one statement that reads (a select) may be run"},
      // What players do write.
      {"double-quoted string", "where name like \"%sword%\"", true, "1"},
      {"item-sized value", "where length(randomblob(1000)) = 1000", true, "3"},
      {"printf clamped below the value limit",
       "where length(printf('%.*c', 4000, 'x')) = 4000", true, "3"},
  };
  for (const Case& c : kCases) {
    std::string result;
    EXPECT_EQ(count(c.tail, &result), c.ok) << c.name << ": " << result;
    if (c.ok) {
      EXPECT_EQ(result, c.outcome) << c.name;
    } else {
      EXPECT_NE(("|" + std::string(c.outcome) + "|").find("|" + result + "|"),
                std::string::npos)
          << c.name << ": " << result;
    }
    EXPECT_EQ(state(), before_) << c.name;
  }
  // After all that the database answers as before.
  std::string result;
  EXPECT_TRUE(count("where name like '%yeti%'", &result)) << result;
  EXPECT_EQ(result, "1");
}

// The limits the build and the runtime set, each at its edge: a build that
// lost one (or links another SQLite) fails here.
TEST_F(HostileSqlTest, LimitsHoldAtTheirEdges) {
  const std::string pad(kPlayerSqlLength, ' ');
  // abs(abs(...abs(1)...)), `calls` deep: an expression tree of calls + 1.
  auto nested = [](int calls) {
    std::string sql;
    for (int i = 0; i < calls; ++i) sql += "abs(";
    return sql + "1" + std::string(calls, ')');
  };
  struct Edge {
    const char* name;
    std::string sql;
    bool player;
    bool ok;
  };
  const Edge kEdges[] = {
      {"value of 4096 bytes", "select zeroblob(4096)", true, true},
      {"value of 4097 bytes", "select zeroblob(4097)", true, false},
      {"pattern of 128 bytes",
       "select 'a' like printf('%.*c', 127, '%') || 'a'", true, true},
      {"pattern of 129 bytes",
       "select 'a' like printf('%.*c', 128, '%') || 'a'", true, false},
      {"player statement at the limit",
       "select 1" + pad.substr(0, kPlayerSqlLength - 8), true, true},
      {"player statement past the limit",
       "select 1" + pad.substr(0, kPlayerSqlLength - 7), true, false},
      {"own statement past the player limit",
       "select 1" + std::string(3000, ' '), false, true},
      {"own statement past 4096 bytes", "select 1" + std::string(4089, ' '),
       false, false},
      {"expression depth 100", "select " + nested(99), true, true},
      {"expression depth 101", "select " + nested(100), true, false},
      {"parameter 100", "select ?100", false, true},
      {"parameter 101", "select ?101", false, false},
  };
  for (const Edge& e : kEdges) {
    const Status status = e.player ? db_.executeReadOnly(e.sql, nullptr)
                                   : db_.execute(e.sql, nullptr);
    EXPECT_EQ(status.ok(), e.ok) << e.name << ": " << status.message();
  }
}

// The allocator guard was put in place before SQLite started: it counts
// what SQLite holds.
TEST_F(HostileSqlTest, AllocatorIsGuarded) {
  EXPECT_TRUE(installAllocationGuard());
  EXPECT_GT(sqliteHeapBytes(), 0u);
}

// Compiling never calls the progress handler; the allocator stops it. With
// a deadline that has passed already, player SQL fails before it runs (as
// soon as compiling needs more than the connection's small-block pool).
TEST_F(HostileSqlTest, CompilingStopsAtTheDeadline) {
  db_.setStatementTimeLimit(std::chrono::milliseconds(-2));
  Status status = db_.executeReadOnly("select * from eq limit 0", nullptr);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "interrupted");
  db_.setStatementTimeLimit(std::chrono::milliseconds(200));
  status = db_.executeReadOnly("select * from eq", nullptr);
  EXPECT_TRUE(status.ok()) << status.message();
}

// Telling 2000 values of 4000 bytes apart needs about 8 MB: too much for
// player SQL, which is refused at once, and fine for the program's own.
TEST_F(HostileSqlTest, PlayerSqlHasAHeapBudget) {
  db_.setStatementTimeLimit(std::chrono::seconds(20));
  const std::string sql =
      "select count(distinct b) from (select randomblob(4000) as b from "
      "(with recursive r(i) as (select 1 union all select i+1 from r limit "
      "2000) select i from r))";
  Status status = db_.executeReadOnly(sql, nullptr);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "out of memory");
  status = db_.execute(sql, nullptr);
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(state(), before_);
}

}  // namespace
}  // namespace didedudu
