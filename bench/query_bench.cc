// Query latency: answerIfQuery for a fixed mix of queries, beside the very
// SQL statements that answerIfQuery runs for them executed bare through
// sqlite3_exec with an empty row callback. The statements are captured
// with SQLite's statement trace during a warm-up call, so the reference
// always matches what the query code does.
//   query_bench [--data FILE] [--rounds N] [--only TEXT]
// --only keeps the queries whose line holds TEXT: for profiling one of them.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "db/equipment_database.h"
#include "query/query_command_processor.h"

namespace didedudu::bench {
namespace {

class CountingSink : public ReplySink {
 public:
  void sendToClient(std::string_view reply) override { bytes += reply.size(); }
  size_t bytes = 0;
};

// Keeps the copy, as a real clipboard would take it.
class KeepingClipboard : public Clipboard {
 public:
  void setText(std::string_view text) override { text_.assign(text); }

 private:
  std::string text_;
};

// Records each statement with its bound search word written in, so that
// the bare reference runs the very same search.
int traceStatement(unsigned type, void* context, void* p, void* x) {
  const char* sql = static_cast<const char*>(x);
  if (type != SQLITE_TRACE_STMT || sql == nullptr ||
      std::strncmp(sql, "--", 2) == 0)
    return 0;
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  static_cast<std::vector<std::string>*>(context)->push_back(
      expanded != nullptr ? expanded : sql);
  sqlite3_free(expanded);
  return 0;
}

int emptyCallback(void*, int, char**, char**) { return 0; }

// Runs `sql` with one bound text and returns the first column of the
// first row, or "" when there is none.
std::string queryText(sqlite3* db, const char* sql, std::string_view bound) {
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    if (sqlite3_bind_parameter_count(stmt) > 0)
      sqlite3_bind_text(stmt, 1, bound.data(), static_cast<int>(bound.size()),
                        SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      if (text != nullptr) result = reinterpret_cast<const char*>(text);
    }
  }
  sqlite3_finalize(stmt);
  return result;
}

int nameMatches(sqlite3* db, std::string_view word) {
  return std::atoi(
      queryText(db, "select count(*) from eq where holds(name, ?1)", word)
          .c_str());
}

bool plainWord(std::string_view text) {
  return !text.empty() && text.find_first_of("%_'\r\n") == std::string::npos;
}

// The query mix, chosen from the loaded data so that it fits whichever data
// set is built in: an item search with one match, one with several and one
// with none; details of the one; pops of the most common item; loads of
// the creature that carries most; a qeq with a condition and an ordering.
std::vector<std::string> chooseMix(sqlite3* db) {
  std::string one;
  if (nameMatches(db, "a battle band") == 1) one = "a battle band";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select name from eq", -1, &stmt, nullptr);
  while (one.empty() && sqlite3_step(stmt) == SQLITE_ROW) {
    std::string name =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (plainWord(name) && nameMatches(db, name) == 1) one = name;
  }
  sqlite3_finalize(stmt);

  std::string several;
  for (const char* word : {"yeti", "sword", "ring", "cloak", "dagger", "helm",
                           "staff", "boots", "shield"}) {
    int n = nameMatches(db, word);
    if (n >= 3 && n <= 40) {
      several = word;
      break;
    }
  }
  if (several.empty()) several = "a";  // a tiny stand-in data set

  std::string what = queryText(
      db,
      "select what from pops group by what order by count(*) desc, what "
      "limit 1",
      "");
  std::string who = queryText(
      db,
      "select who from pops group by who order by count(*) desc, who limit 1",
      "");

  std::vector<std::string> mix = {"item " + several,
                                  "item " + one,
                                  "item zqxjvw",
                                  "details " + one,
                                  "pops " + what,
                                  "loads " + who,
                                  "qeq where ac > 5 order by ac desc, name"};
  for (std::string& line : mix) line += "\r\n";
  return mix;
}

struct Query {
  std::string input;
  std::vector<std::string> statements;  // what answerIfQuery runs for it
  std::vector<double> ours, bare;
};

void measure(EquipmentDatabase& db, bool mxp, int rounds,
             std::string_view only) {
  ProxySettings settings;
  settings.mxp = mxp;
  CountingSink sink;
  KeepingClipboard clipboard;
  QueryCommandProcessor processor(db, settings, sink, &clipboard);

  std::vector<Query> queries;
  for (std::string& input : chooseMix(db.handle())) {
    if (input.find(only) == std::string::npos) continue;
    Query query;
    query.input = input;
    processor.answerIfQuery(query.input);  // once-only work stays out
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceStatement,
                     &query.statements);
    processor.answerIfQuery(query.input);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    queries.push_back(std::move(query));
  }

  std::vector<double> ours, bare;
  for (int round = 0; round < rounds; ++round) {
    for (Query& query : queries) {
      // Whichever runs second finds the pages and the statement text of
      // the first in the caches: they take turns at going first.
      for (int turn = 0; turn < 2; ++turn) {
        const bool ours_now = (turn == 0) == (round % 2 == 0);
        const Clock::time_point start = Clock::now();
        if (ours_now) {
          processor.answerIfQuery(query.input);
        } else {
          for (const std::string& sql : query.statements)
            sqlite3_exec(db.handle(), sql.c_str(), emptyCallback, nullptr,
                         nullptr);
        }
        const double us = microsSince(start);
        (ours_now ? query.ours : query.bare).push_back(us);
        (ours_now ? ours : bare).push_back(us);
      }
    }
  }

  const char* mode = mxp ? "MXP" : "plain";
  std::fprintf(stderr, "query mix (%s), %d rounds; per query, median:\n", mode,
               rounds);
  for (const Query& query : queries) {
    std::string shown = query.input.substr(0, query.input.size() - 2);
    std::fprintf(stderr, "  %-48s %2zu statements  ours %9s  bare %9s  %.2fx\n",
                 shown.c_str(), query.statements.size(),
                 formatMicros(median(query.ours)).c_str(),
                 formatMicros(median(query.bare)).c_str(),
                 median(query.ours) / median(query.bare));
  }
  printRow(std::string("query latency (") + mode + " mix), median",
           median(ours), median(bare), 1.1);
  printRow(std::string("query latency (") + mode + " mix), p99",
           quantile(ours, 0.99), quantile(bare, 0.99), 1.5);
}

int run(int argc, char** argv) {
  DataSet data(argc, argv);
  int rounds = 300;
  std::string_view only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--rounds")
      rounds = std::atoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--only") only = argv[i + 1];
  }
  EquipmentDatabase db;
  if (!db.open() || !db.loadEmbeddedDataSet(data.bytes())) {
    std::fprintf(stderr, "query_bench: loading failed\n");
    return 1;
  }
  measure(db, /*mxp=*/false, rounds, only);
  measure(db, /*mxp=*/true, rounds, only);
  return 0;
}

}  // namespace
}  // namespace didedudu::bench

int main(int argc, char** argv) { return didedudu::bench::run(argc, argv); }
