// Start-up: opening the database and loading the data set, beside SQLite
// running the same rows as one script of INSERT statements in one
// transaction. Prints one table row per figure (median and 90th percentile).
//   startup_bench [--data FILE] [--runs N] [--only ours|reference]
// (--only runs one side alone, for a profiler; it prints no table.)
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "db/eq_data_file.h"
#include "db/equipment_database.h"
#include "db/schema.h"

namespace didedudu::bench {
namespace {

// The data set as SQL text: the record of each row already is a VALUES
// list, so each becomes one INSERT; markers switch the table.
std::string buildInsertScript(std::string_view data, size_t* rows) {
  EmbeddedRecordReader reader(data);
  std::string script = "BEGIN;\n";
  script.reserve(data.size() * 2);
  const char* table = "eq";
  std::string_view record;
  size_t number = 0;
  *rows = 0;
  while (reader.next(&record, &number)) {
    if (record == kEndMarker) break;
    if (std::string_view(table) == "eq" && record == kNamemapMarker) {
      table = "namemap";
      continue;
    }
    if (std::string_view(table) == "namemap" && record == kPopsMarker) {
      table = "pops";
      continue;
    }
    script += "INSERT INTO ";
    script += table;
    script += " VALUES (";
    script += record;
    script += ");\n";
    ++*rows;
  }
  script += "COMMIT;\n";
  return script;
}

int countRows(sqlite3* db) {
  int total = 0;
  for (const char* sql :
       {"select count(*) from eq", "select count(*) from pops",
        "select count(*) from namemap"}) {
    sqlite3_exec(
        db, sql,
        [](void* context, int, char** values, char**) {
          *static_cast<int*>(context) += std::atoi(values[0]);
          return 0;
        },
        &total, nullptr);
  }
  return total;
}

int run(int argc, char** argv) {
  DataSet data(argc, argv);
  int runs = 60;
  std::string_view only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--only") only = argv[i + 1];
  }

  size_t script_rows = 0;
  const std::string script = buildInsertScript(data.bytes(), &script_rows);

  std::vector<double> ours, reference;
  int ours_rows = 0, reference_rows = 0;
  // Alternate the two so that drift of the machine hits both alike; the
  // first round of each warms caches and the allocator and is not counted.
  for (int i = 0; i <= runs; ++i) {
    if (only != "reference") {
      Clock::time_point start = Clock::now();
      EquipmentDatabase db;
      bool ok = db.open() && db.loadEmbeddedDataSet(data.bytes());
      double us = microsSince(start);
      if (!ok) {
        std::fprintf(stderr, "startup_bench: loading failed\n");
        return 1;
      }
      if (i > 0) ours.push_back(us);
      ours_rows = countRows(db.handle());
    }
    if (only != "ours") {
      Clock::time_point start = Clock::now();
      sqlite3* db = nullptr;
      char* error = nullptr;
      bool ok =
          sqlite3_open(":memory:", &db) == SQLITE_OK &&
          sqlite3_exec(db, kSchemaSql, nullptr, nullptr, &error) == SQLITE_OK &&
          sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) ==
              SQLITE_OK;
      double us = microsSince(start);
      if (!ok) {
        std::fprintf(stderr, "startup_bench: reference script failed: %s\n",
                     error ? error : "?");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
      }
      if (i > 0) reference.push_back(us);
      reference_rows = countRows(db);
      sqlite3_close(db);
    }
  }
  if (!only.empty()) return 0;
  if (ours_rows != reference_rows) {
    std::fprintf(stderr,
                 "startup_bench: row counts differ: ours %d, reference %d\n",
                 ours_rows, reference_rows);
    return 1;
  }
  std::fprintf(stderr,
               "start-up: %d rows (%zu records), %d runs each; SQLite %s\n",
               ours_rows, script_rows, runs, sqlite3_libversion());
  std::string rows = std::to_string(ours_rows);
  if (rows.size() > 3) rows.insert(rows.size() - 3, ",");
  printRow("start-up: open + load " + rows + " rows, median", median(ours),
           median(reference), 0.5);
  printRow("start-up: open + load " + rows + " rows, p90", quantile(ours, 0.9),
           quantile(reference, 0.9), 0.5);
  return 0;
}

}  // namespace
}  // namespace didedudu::bench

int main(int argc, char** argv) { return didedudu::bench::run(argc, argv); }
