/*
 * Feeds equipment records to an EquipmentDatabase and reads the tables back with SQL to see which
 * records became rows. Text goes in as separate lines, as a user file with line breaks, as
 * embedded bytes with a NUL after each record, or through a LineRecordReader, and its section
 * decides between eq, namemap and pops. Each test builds its own database, so no rows carry over.
 * When both loaders run, their order matters, because the first record of a name is kept. The last
 * tests disturb the transaction around a load, or leave the database closed, and check the
 * reported failure.
 */
#include "db/equipment_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "db/eq_columns.h"
#include "didedudu_dataset.h"
#include "support/test_database.h"

namespace didedudu {

namespace {

using testing::countRows;
using testing::eqRecord;
using testing::loadLines;

// Gives column 0 as text. Each row overwrites the value, so a query should return a single row;
// with none, the marker "<no row>" stays and cannot be mistaken for an empty value.
std::string firstValue(EquipmentDatabase& db, const std::string& sql) {
  std::string value = "<no row>";
  const Status ran =
      db.execute(sql, [&](const RowView& row) { value.assign(row.value(0)); });
  EXPECT_TRUE(ran.ok()) << sql << ": " << ran.toString();
  return value;
}

TEST(EquipmentDatabaseTest, SchemaHasTheDeclaredColumnsAndTypes) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  std::vector<std::string> columns;
  // Each column becomes one string of name, type and not-null flag, so "name varchar(255) 1" is a
  // column that refuses NULL. The quotes around notnull are needed because SQLite has a keyword of
  // that spelling.
  ASSERT_TRUE(
      db.execute("select name, type, \"notnull\" from pragma_table_info('eq')",
                 [&](const RowView& row) {
                   columns.push_back(std::string(row.value(0)) + " " +
                                     std::string(row.value(1)) + " " +
                                     std::string(row.value(2)));
                 })
          .ok());
  // A fatal check, because the indexes below, up to 37, would read past the end of a shorter
  // vector.
  ASSERT_EQ(columns.size(), 38u);
  EXPECT_EQ(columns[0], "name varchar(255) 1");
  EXPECT_EQ(columns[1], "damage varchar(255) 0");
  EXPECT_EQ(columns[9], "value int(11) 1");
  EXPECT_EQ(columns[16], "int smallint(6) 0");
  EXPECT_EQ(columns[34], "perc_cast smallint(6) 0");
  EXPECT_EQ(columns[37], "anticlass varchar(255) 1");
  // Numeric columns compare as numbers: "ac > 5" is not a text comparison.
  loadLines(&db, {eqRecord("ten", {{kEqAc, "10"}}),
                  eqRecord("nine", {{kEqAc, "9"}})});
  // With text affinity '10' would sort before '9' and the count would be 0; as numbers 10 passes,
  // 9 does not, and the count is 1.
  EXPECT_EQ(firstValue(db, "select count(*) from eq where ac > 9"), "1");
}

// Builds a small valid source, breaks it one way at a time, and checks what
// still loads: every broken record is skipped and every other one loads.
TEST(EquipmentDatabaseTest, DamagedRecordsAreSkippedAndTheRestLoads) {
  const std::string good_eq = eqRecord("good sword");
  struct Damage {
    const char* name;
    std::vector<std::string> lines;
    // Rows expected in each table after the load.
    int eq, namemap, pops;
  };
  // Lines start in the eq section; NAMEMAP moves on to namemap, POPS from there to pops, and an
  // exact END stops the load. So "POPS" ahead of "NAMEMAP" is just a bad record, and the pair
  // after "NAMEMAP" still lands in namemap. Cutting a 38-value record at its last comma leaves 37
  // values, and appending ", 0" makes 39. The junk and NUL cases pass their byte counts, 6 and 10,
  // since a plain C string would end at the NUL.
  const Damage cases[] = {
      {"intact",
       {good_eq, "NAMEMAP", "'good sword', 'a good sword'", "POPS",
        "'an orc', 'a good sword'", "END"},
       1,
       1,
       1},
      {"37 values, the next record still loads",
       {eqRecord("short").substr(0, eqRecord("short").rfind(',')), good_eq},
       1,
       0,
       0},
      {"39 values", {eqRecord("long") + ", 0", good_eq}, 1, 0, 0},
      {"NULL name", {eqRecord("x", {{kEqName, "NULL"}}), good_eq}, 1, 0, 0},
      {"NULL where allowed",
       {eqRecord("nullable", {{kEqDamage, "NULL"}})},
       1,
       0,
       0},
      {"NULL kind", {eqRecord("x", {{kEqKind, "NULL"}}), good_eq}, 1, 0, 0},
      {"NULL in pops", {"NAMEMAP", "POPS", "NULL, 'x'", "'a', 'b'"}, 0, 0, 1},
      {"duplicate name: the first wins",
       {good_eq, eqRecord("good sword", {{kEqDam, "9"}})},
       1,
       0,
       0},
      {"duplicate pair stored once",
       {"NAMEMAP", "'a', 'b'", "'a', 'b'", "'a', 'c'"},
       0,
       2,
       0},
      {"cut inside a string", {good_eq.substr(0, 20), good_eq}, 1, 0, 0},
      {"binary junk", {std::string("\x01\xff\x7f'zz", 6), good_eq}, 1, 0, 0},
      {"NUL byte",
       {std::string("'a\0b', 'c'", 10), "NAMEMAP", "'x', 'y'"},
       0,
       1,
       0},
      {"first record END", {"END", good_eq}, 0, 0, 0},
      {"END with a blank goes on", {"END ", good_eq}, 1, 0, 0},
      {"lower-case marker is a record", {"namemap", "'a', 'b'"}, 0, 0, 0},
      {"namemap records without marker add nothing", {"'a', 'b'"}, 0, 0, 0},
      {"NAMEMAP in pops section changes nothing",
       {"NAMEMAP", "POPS", "NAMEMAP", "'a', 'b'"},
       0,
       0,
       1},
      {"POPS among eq records is a bad record",
       {"POPS", good_eq, "NAMEMAP", "'a', 'b'"},
       1,
       1,
       0},
      {"empty sections", {"NAMEMAP", "POPS", "END"}, 0, 0, 0},
      {"empty line adds no row", {"", good_eq}, 1, 0, 0},
      {"a 1 MiB line",
       {"'" + std::string(1 << 20, 'x') + "'", good_eq},
       1,
       0,
       0},
  };
  for (const Damage& c : cases) {
    // A fresh database for each case, or rows of earlier cases would add to the counts.
    EquipmentDatabase db;
    loadLines(&db, c.lines);
    EXPECT_EQ(countRows(&db, "eq"), c.eq) << c.name;
    EXPECT_EQ(countRows(&db, "namemap"), c.namemap) << c.name;
    EXPECT_EQ(countRows(&db, "pops"), c.pops) << c.name;
  }
}

TEST(EquipmentDatabaseTest, ValuesAreStoredAsWritten) {
  EquipmentDatabase db;
  // Overrides are spelled as in a record: text brings its own quotes, numbers and NULL stand bare.
  // The quotes are not stored, but the blank at the end of 'DetInvis ' is.
  loadLines(&db, {eqRecord("a'dam adam bracelet", {{kEqAffects, "'DetInvis '"},
                                                   {kEqAnticlass, "'NONE'"},
                                                   {kEqHp, "-30"},
                                                   {kEqDamage, "NULL"}})});
  EXPECT_EQ(firstValue(db, "select name from eq"), "a'dam adam bracelet");
  EXPECT_EQ(firstValue(db, "select affects from eq"), "DetInvis ");
  EXPECT_EQ(firstValue(db, "select anticlass from eq"), "NONE");
  EXPECT_EQ(firstValue(db, "select hp from eq"), "-30");
  // typeof tells a real NULL from the text "NULL" or an empty string.
  EXPECT_EQ(firstValue(db, "select typeof(damage) from eq"), "null");
}

TEST(EquipmentDatabaseTest, UserDataFileWinsAndLoadsFirst) {
  const std::string user_file = eqRecord("good sword", {{kEqDam, "7"}}) +
                                "\r\n" +
                                "NAMEMAP\r\n'good sword', 'my sword'\r\n"
                                "'good sword', 'a good sword'\r\nEND\r\n" +
                                eqRecord("after end") + "\r\n";
  std::string embedded;
  // Embedded records end in a NUL instead of a line break, the last one included.
  for (const std::string& r :
       {eqRecord("good sword", {{kEqDam, "1"}}), eqRecord("other"),
        std::string("NAMEMAP"), std::string("'good sword', 'a good sword'"),
        std::string("END")})
    embedded += r + '\0';

  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  EXPECT_TRUE(db.loadUserDataFile(user_file));
  EXPECT_TRUE(db.loadEmbeddedDataSet(embedded));
  // Both sources have a "good sword", with dam 7 in the user file and 1 in the embedded set. The
  // user file went first, so 7 stays.
  EXPECT_EQ(firstValue(db, "select dam from eq where name = 'good sword'"),
            "7");
  EXPECT_EQ(firstValue(db, "select group_concat(name, '|') from eq"),
            "good sword|other");
  // Two pairs from the user file; the embedded pair repeats one of them and adds no row.
  EXPECT_EQ(countRows(&db, "namemap"), 2);
  EXPECT_EQ(firstValue(db, "select count(*) from eq where name = 'after end'"),
            "0");
}

// A byte order mark before the first record, as editors on Windows write
// one, changes nothing either.
TEST(EquipmentDatabaseTest, CrLfAndLfLoadAlike) {
  // No line break follows the last record, so the end of the text has to end it too.
  std::string lf =
      eqRecord("one") + "\nNAMEMAP\n'one', 'the one'\nPOPS\n'x', 'the one'";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lf, crlf, "\xEF\xBB\xBF" + crlf}) {
    EquipmentDatabase db;
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.loadUserDataFile(text));
    // One record per table makes 3; a byte order mark taken as part of the first record would lose
    // the eq row and give 2.
    EXPECT_EQ(countRows(&db, "eq") + countRows(&db, "namemap") +
                  countRows(&db, "pops"),
              3);
    EXPECT_EQ(firstValue(db, "select who from pops"), "x");
  }
}

TEST(EquipmentDatabaseTest, LoadersWithoutBytesAddNothing) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  // nullopt stands for a source that has no bytes: the loader returns false, and the open database
  // keeps its empty tables.
  EXPECT_FALSE(db.loadUserDataFile(std::nullopt));
  EXPECT_FALSE(db.loadEmbeddedDataSet(std::nullopt));
  EXPECT_EQ(countRows(&db, "eq"), 0);
}

TEST(EquipmentDatabaseTest, EmbeddedDataSetLoadsInPlace) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.loadEmbeddedDataSet(embeddedDataSetBytes()));
  EXPECT_GT(countRows(&db, "eq"), 0);
  EXPECT_EQ(firstValue(db, "select name from eq where name = 'a battle band'"),
            "a battle band");
}

// Runs a statement of its own at the first record: a fault that ends the
// loader's transaction under its feet.
class StatementAtFirstRecord : public LoadObserver {
 public:
  // Both pointers are borrowed and must outlive the observer. A null sql makes it do nothing.
  StatementAtFirstRecord(EquipmentDatabase* db, const char* sql)
      : db_(db), sql_(sql) {}
  void onRecord(size_t number, Section, std::string_view,
                RecordOutcome) override {
    // Only at the first record: a second COMMIT or ROLLBACK would find no open transaction and
    // fail the expectation.
    if (number == 1 && sql_ != nullptr) {
      EXPECT_TRUE(db_->execute(sql_, nullptr).ok()) << sql_;
    }
  }

 private:
  EquipmentDatabase* db_;
  const char* sql_;
};

TEST(EquipmentDatabaseTest, FailedBeginOrCommitFailsTheLoad) {
  const std::string data = eqRecord("one") + "\n" + eqRecord("two") + "\n";
  struct Case {
    const char* name;
    const char* before;           // run before the load
    const char* at_first_record;  // run by the observer
    size_t records;               // records read
  };
  // A failed BEGIN stops the load before any record, hence 0. A transaction ended midway goes
  // unnoticed until the loader's COMMIT, so both records are still read, hence 2.
  const Case kCases[] = {
      {"a transaction is open already: BEGIN fails, nothing is read", "BEGIN",
       nullptr, 0},
      {"COMMIT mid-load: the loader's COMMIT fails", nullptr, "COMMIT", 2},
      {"ROLLBACK mid-load: the loader's COMMIT fails", nullptr, "ROLLBACK", 2},
  };
  for (const Case& c : kCases) {
    EquipmentDatabase db;
    ASSERT_TRUE(db.open());
    if (c.before != nullptr) {
      ASSERT_TRUE(db.execute(c.before, nullptr).ok()) << c.name;
    }
    StatementAtFirstRecord observer(&db, c.at_first_record);
    LineRecordReader reader(data);
    LoadSummary summary = db.loadRecords(reader, &observer);
    EXPECT_FALSE(summary.committed) << c.name;
    EXPECT_EQ(summary.records, c.records) << c.name;
    // The loader leaves no transaction of its own open: once the test's
    // own has ended, the next load commits.
    if (c.before != nullptr) {
      // The test's BEGIN is still open after the failed load, and SQLite does not nest BEGIN, so
      // the load below would fail without this.
      EXPECT_TRUE(db.execute("ROLLBACK", nullptr).ok()) << c.name;
    }
    const std::string three = eqRecord("three");  // the reader borrows it
    LineRecordReader next(three);
    EXPECT_TRUE(db.loadRecords(next, nullptr).committed) << c.name;
  }
}

TEST(EquipmentDatabaseTest, LoadersReportATransactionThatCannotBegin) {
  const std::string user_file = eqRecord("mine") + "\n";
  const std::string_view embedded("END", 4);  // the NUL included
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.execute("BEGIN", nullptr).ok());
  EXPECT_FALSE(db.loadUserDataFile(user_file));
  EXPECT_FALSE(db.loadEmbeddedDataSet(embedded));
  ASSERT_TRUE(db.execute("ROLLBACK", nullptr).ok());
  // The same bytes load once the outer transaction is gone, so the failures above came from BEGIN
  // and not from the data.
  EXPECT_TRUE(db.loadUserDataFile(user_file));
  // True although a lone END adds no row: the result tells that the load went through, not that it
  // stored something. The one eq row counted next comes from the user file.
  EXPECT_TRUE(db.loadEmbeddedDataSet(embedded));
  EXPECT_EQ(countRows(&db, "eq"), 1);
}

TEST(EquipmentDatabaseTest, ClosedDatabaseFailsCleanly) {
  EquipmentDatabase db;
  // Before open() a statement gives a failed Status with a message, and a load returns false.
  const Status closed = db.execute("select 1", nullptr);
  EXPECT_FALSE(closed.ok());
  EXPECT_FALSE(closed.message().empty());
  EXPECT_FALSE(db.loadEmbeddedDataSet(std::string_view("END", 3)));
  ASSERT_TRUE(db.open());
  db.close();
  // Closing a second time must do no harm.
  db.close();
  EXPECT_FALSE(db.isOpen());
}

}  // namespace
}  // namespace didedudu
