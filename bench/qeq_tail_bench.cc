// Hostile qeq tails: how long answerIfQuery takes to answer each, which is
// how long the relay holds all game text while a player's SQL runs. The
// tails are the slow ones of the attack review and the costliest that the
// database's limits still let through: values and patterns at their
// longest, as many calls as a statement can hold, statements that grow as
// they compile, joins and recursions that never end. The figure is the
// worst tail's median; it should stay under the statement time limit.
//   qeq_tail_bench [--data FILE] [--rounds N]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "db/equipment_database.h"
#include "query/query_command_processor.h"
#include "support/compile_blowups.h"

namespace didedudu::bench {
namespace {

// Keeps the size and the beginning of the last reply.
class LastReply : public ReplySink {
 public:
  void sendToClient(std::string_view reply) override {
    bytes = reply.size();
    beginning.assign(reply.substr(0, 40));
    for (char& c : beginning)
      if (c == '\n') c = ' ';
  }
  size_t bytes = 0;
  std::string beginning;
};

// A materialized one-row table s(x, p): x a value near the length limit,
// p what `term` matches against it, so that every term of the list below
// runs on its own and none is computed once for all.
std::string packed(const std::string& term, const std::string& p) {
  const std::string head =
      "qeq where (with s(x,p) as materialized (select "
      "printf('%.*c',3800,name), " +
      p + " from eq limit 1) select 2 in (";
  const std::string tail = ") from s)";
  // As many as a player's statement may hold, with room for what the query
  // code puts around the line after "qeq " (CR LF included).
  const size_t room = kPlayerSqlLength - 64;
  auto lineAfterWord = [&](const std::string& list) {
    return head.size() - std::string("qeq ").size() + list.size() +
           tail.size() + 2;
  };
  std::string list = term;
  while (lineAfterWord(list + ", " + term) <= room) list += ", " + term;
  return head + list + tail;
}

struct Tail {
  Tail(std::string name, std::string line)
      : name(std::move(name)), input(std::move(line) + "\r\n") {}
  std::string name;
  std::string input;
  std::vector<double> micros;
  size_t reply_bytes = 0;
  std::string reply;  // its beginning
};

std::vector<Tail> tails() {
  return {
      {"printf 1e9", "qeq where length(printf('%.*c', 1000000000, 'x'))>0"},
      {"printf INT_MAX",
       "qeq where 1 and length(printf('%.*c', 2147483647, 'x'))>0"},
      {"instr of long texts",
       "qeq where instr(printf('%.*c',999990,'a'), "
       "printf('%.*c',400000,'a')||'b')"},
      {"three printf terms",
       "qeq where length(printf('%.*c', 1000000000, 'x'))>0 or "
       "length(printf('%.*c', 1000000000, 'y'))>0 or "
       "length(printf('%.*c', 1000000000, 'z'))>0"},
      {"GLOB class, full",
       packed("x glob p", "'*['||printf('%.*c',120,'b')||'a]b'")},
      {"GLOB literal, full",
       packed("x glob p", "'*'||printf('%.*c',125,'a')||'b'")},
      {"LIKE literal, full",
       packed("x like p", "'%'||printf('%.*c',125,'a')||'b'")},
      {"instr, full", packed("instr(x,p)", "printf('%.*c',150,'a')||'b'")},
      {"ltrim set, full",
       packed("length(ltrim(x,p))", "printf('%.*c',150,'b')||'a'")},
      {"GLOB class per row",
       "qeq where printf('%.*c',4000,name) glob "
       "'*['||printf('%.*c',120,'b')||'a]b'"},
      {"endless recursive CTE",
       "qeq where (with recursive r(i) as (select 1 union all select i+1 "
       "from r) select count(*) from r)>0"},
      {"cross join, 2", "qeq , eq b"},
      {"cross join, 4", "qeq , eq b, eq c, eq d"},
      {"cross join, sorted", "qeq , eq b order by eq.name || b.name"},
      {"nested subqueries", "qeq " + testing::nestedSubqueriesCondition(12)},
      {"CTE chain", "qeq " + testing::cteChainCondition(14)},
  };
}

long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int run(int argc, char** argv) {
  DataSet data(argc, argv);
  int rounds = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--rounds")
      rounds = std::atoi(argv[i + 1]);
  EquipmentDatabase db;
  if (!db.open() || !db.loadEmbeddedDataSet(data.bytes())) {
    std::fprintf(stderr, "qeq_tail_bench: loading failed\n");
    return 1;
  }
  ProxySettings settings;
  LastReply sink;
  QueryCommandProcessor processor(db, settings, sink, nullptr);
  const long idle_kib = peakResidentKib();

  std::vector<Tail> list = tails();
  for (int round = 0; round < rounds; ++round) {
    for (Tail& tail : list) {
      Clock::time_point start = Clock::now();
      processor.answerIfQuery(tail.input);
      tail.micros.push_back(microsSince(start));
      tail.reply_bytes = sink.bytes;
      tail.reply = sink.beginning;
    }
  }

  std::fprintf(stderr,
               "hostile qeq tails, %d rounds; statement time limit %lld ms "
               "(player SQL %lld ms); per tail, median and worst:\n",
               rounds, static_cast<long long>(db.statementTimeLimit().count()),
               static_cast<long long>(db.readOnlyTimeLimit().count()));
  double worst = 0;
  std::string worst_name;
  for (const Tail& tail : list) {
    const double mid = median(tail.micros);
    if (mid > worst) {
      worst = mid;
      worst_name = tail.name;
    }
    std::fprintf(stderr, "  %-22s %4zu B  %9s  %9s  %8zu B  %s\n",
                 tail.name.c_str(), tail.input.size() - 2,
                 formatMicros(mid).c_str(),
                 formatMicros(quantile(tail.micros, 1.0)).c_str(),
                 tail.reply_bytes, tail.reply.c_str());
  }
  std::fprintf(stderr,
               "  worst: %s; peak resident size %ld KiB (%ld KiB before the "
               "tails)\n",
               worst_name.c_str(), peakResidentKib(), idle_kib);
  const double limit_us =
      std::chrono::duration<double, std::micro>(db.statementTimeLimit())
          .count();
  std::printf(
      "| qeq hostile tails (%zu): worst time to answer, median | %s "
      "| — | — | ≤ %s | %s |\n",
      list.size(), formatMicros(worst).c_str(), formatMicros(limit_us).c_str(),
      worst <= limit_us ? "yes" : "**no**");
  return 0;
}

}  // namespace
}  // namespace didedudu::bench

int main(int argc, char** argv) { return didedudu::bench::run(argc, argv); }
