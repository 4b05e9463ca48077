// Feeds arbitrary client text to answerIfQuery against a small database.
// The first byte picks the settings (MXP, clipboard, short command words),
// the rest is the text. Besides the sanitizers it checks the contract that
// the relay relies on: a query is answered with exactly one reply and
// nothing is forwarded; anything else is forwarded unchanged with no reply;
// and no input can change the database. It also checks what the player's client
// receives: no reply reaches 64 KiB, and no control byte but line feeds and
// the program's own line mode prefix, although the data holds some. And
// for a qeq whose tail only filters, orders and limits the eq rows, a
// one-item answer is the summary line built from the stored row itself.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/eq_columns.h"
#include "db/equipment_database.h"
#include "present/item_summary_line.h"
#include "query/query_command_processor.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// An eq record: the data set's "nothing" in every column but the given.
std::string eqRecord(std::vector<std::pair<int, std::string>> values) {
  std::vector<std::string> columns(kEqColumnCount, "0");
  for (int text : {kEqName, kEqDamage, kEqKind, kEqWear, kEqSpells,
                   kEqAntialignment, kEqFlags})
    columns[text] = "''";
  columns[kEqAffects] = "'NONE'";
  columns[kEqAnticlass] = "'none'";
  for (auto& [column, value] : values) columns[column] = std::move(value);
  std::string record;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) record += ", ";
    record += columns[i];
  }
  return record;
}

// Items of the kinds the presentation treats differently, names that need
// quoting and MXP escaping, absent values, and creatures that load one item
// or several.
std::string smallDataFile() {
  std::vector<std::string> lines = {
      eqRecord({{kEqName, "'a battle band'"},
                {kEqKind, "'armor'"},
                {kEqWear, "'wrist'"},
                {kEqWeight, "5"},
                {kEqValue, "20000"},
                {kEqDam, "1"},
                {kEqStr, "2"},
                {kEqFlags, "'glow,magic'"},
                {kEqAnticlass, "'bard,thief'"}}),
      eqRecord({{kEqName, "'a''dam adam bracelet'"},
                {kEqKind, "'armor'"},
                {kEqAc, "-5"},
                {kEqAntialignment, "'!good,!evil'"}}),
      eqRecord({{kEqName, "'a''dam adam collar'"},
                {kEqKind, "'worn'"},
                {kEqAffects, "'sanctuary infravision'"}}),
      eqRecord({{kEqName, "'a <b>bold</b> & \"quoted\" sword'"},
                {kEqKind, "'weapon'"},
                {kEqDamage, "'3d8'"},
                {kEqHit, "-20"},
                {kEqSpells, "'fireball, blindness'"},
                {kEqPercCast, "15"}}),
      eqRecord({{kEqName, "'a yeti fur wand'"},
                {kEqKind, "'wand'"},
                {kEqCharges, "12"},
                {kEqCastlevel, "30"},
                {kEqSpells, "'cure light'"}}),
      eqRecord({{kEqName, "'an iron pick'"},
                {kEqKind, "'tool'"},
                {kEqSpells, "'mining'"},
                {kEqPercCast, "80"}}),
      eqRecord({{kEqName, "'a staff of yeti bone'"},
                {kEqKind, "'staff'"},
                {kEqMwater, "-36"},
                {kEqMoves, "-80"},
                {kEqFlags, "NULL"},
                {kEqAffects, "NULL"},
                {kEqDamage, "NULL"}}),
      eqRecord({{kEqName, "'a potion of 100% water_'"},
                {kEqKind, "'potion'"},
                {kEqHp, "115"},
                {kEqMana, "-50"}}),
      // Data written to plant markup: tags, a secure-mode switch, bars.
      eqRecord({{kEqName, "'zzevil <send href=\"quit\">CLICK</send>'"},
                {kEqAffects, "'Sneak <send \"quit\">X</send>'"}}),
      eqRecord({{kEqName, "'zzesc \x1b[1z<send \"quit\">X</send>\x1b[7z'"},
                {kEqKind, "'potion'"},
                {kEqSpells, "'a\x1b\x07b, c'"}}),
      eqRecord({{kEqName, "'zzpipe a|quit|b'"}, {kEqSpells, "'x|y'"}}),
      "NAMEMAP",
      "'a battle band', 'a band of battle'",
      "'a''dam adam bracelet', 'an a''dam bracelet'",
      "'a <b>bold</b> & \"quoted\" sword', 'a <bold> sword'",
      "'a yeti fur wand', 'a wand'",
      "'a staff of yeti bone', 'a wand'",
      "'zzpipe a|quit|b', 'a zz|say pwned|x'",
      "'zzesc \x1b[1z<send \"quit\">X</send>\x1b[7z', 'esc \x1b[1zthing'",
      "POPS",
      "'a balrog demon', 'a band of battle'",
      "'a balrog demon', 'a wand'",
      "'the yeti', 'a wand'",
      "'the yeti''s mother', 'an a''dam bracelet'",
      "'a <b> creature', 'a <bold> sword'",
      "'a zz|quit|keeper', 'a zz|say pwned|x'",
      "'a zz \x1b[1z<send>keeper</send>', 'esc \x1b[1zthing'",
      "END",
  };
  std::string data;
  for (const std::string& line : lines) data += line + "\n";
  return data;
}

// True when `reply` holds a control byte other than a line feed, or ESC
// other than as the line mode prefix.
bool holdsStrayControl(std::string_view reply) {
  for (size_t i = 0; i < reply.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(reply[i]);
    if (c == '\x1b' && reply.substr(i, 4) == "\x1b[1z") continue;
    if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
  }
  return false;
}

class CountingSink : public ReplySink {
 public:
  void sendToClient(std::string_view reply) override {
    ++replies;
    bytes += reply.size();
    last.assign(reply);
    check(reply.size() < 64 * 1024);
    check(!holdsStrayControl(reply));
  }
  size_t replies = 0;
  size_t bytes = 0;
  std::string last;
};

class KeepingClipboard : public Clipboard {
 public:
  void setText(std::string_view text) override { text_.assign(text); }

 private:
  std::string text_;
};

int schemaObjects(EquipmentDatabase& db) {
  int count = -1;
  db.execute("select count(*) from sqlite_master",
             [&](const RowView& row) { count = readIntColumn(row); });
  return count;
}

// True when a qeq tail can only pick, order and limit eq's own rows, the
// same ones in every run: it begins with where, order or limit, and joins
// nothing to them, nor draws random numbers.
bool onlyPicksRows(std::string_view tail) {
  size_t start = 0;
  while (start < tail.size() && isAsciiSpace(tail[start])) ++start;
  const std::string_view rest = tail.substr(start);
  bool begins = false;
  for (std::string_view keyword : {"where", "order", "limit"}) {
    begins = begins ||
             (rest.size() > keyword.size() &&
              equalsIgnoreAsciiCase(rest.substr(0, keyword.size()), keyword) &&
              isAsciiSpace(rest[keyword.size()]));
  }
  if (!begins) return false;
  for (std::string_view word : {"union", "intersect", "except", "random"}) {
    if (containsIgnoreAsciiCase(rest, word)) return false;
  }
  return true;
}

// The summary line of the one row that `select * from eq TAIL` gives, built
// straight from its stored values; empty when it gives another number of
// rows or fails.
std::string storedSummary(EquipmentDatabase& db, std::string_view tail,
                          const ProxySettings& settings) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<bool>> nulls;
  const Status status = db.executeReadOnly(
      "select * from eq " + std::string(tail), [&](const RowView& row) {
        rows.emplace_back();
        nulls.emplace_back();
        for (int i = 0; i < row.columns(); ++i) {
          rows.back().emplace_back(row.value(i));
          nulls.back().push_back(row.value(i).data() == nullptr);
        }
      });
  if (!status.ok() || rows.size() != 1) return "";
  std::vector<const char*> values;
  for (size_t i = 0; i < rows[0].size(); ++i)
    values.push_back(nulls[0][i] ? nullptr : rows[0][i].c_str());
  std::string long_name;
  if (settings.mxp) {
    db.execute("select longname from namemap where shortname = ?1",
               {rows[0][0]},
               [&](const RowView& row) { long_name.assign(row.value(0)); });
  }
  SummaryStyle style;
  style.mxp = settings.mxp;
  style.pops_word = settings.pops_command;
  style.details_word = settings.detail_command;
  style.long_name = long_name;
  std::string summary;
  writeItemSummaryLine(
      &summary, RowView(static_cast<int>(values.size()), values.data()), style);
  return summary;
}

struct Fixture {
  Fixture() {
    check(db.open());
    std::string data = smallDataFile();
    LineRecordReader reader(data);
    check(db.loadRecords(reader, nullptr).inserted == 25);
    // A player's runaway qeq is interrupted; keep that short here.
    db.setStatementTimeLimit(std::chrono::milliseconds(200));
    schema_objects = schemaObjects(db);
    changes = sqlite3_total_changes(db.handle());
  }
  EquipmentDatabase db;
  int schema_objects = 0;
  int changes = 0;
};

}  // namespace
}  // namespace didedudu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace didedudu;
  if (size == 0) return 0;
  static Fixture* fixture = new Fixture;

  ProxySettings settings;
  const uint8_t pick = data[0];
  settings.mxp = pick & 1;
  settings.use_clipboard = pick & 2;
  if (pick & 4) {
    // One-letter words reach the command paths with shorter inputs.
    settings.qeq_command = "q";
    settings.item_command = "i";
    settings.detail_command = "d";
    settings.pops_command = "p";
    settings.loads_command = "l";
  }
  if (pick & 8) settings.detail_command = settings.item_command;  // a clash
  CountingSink sink;
  KeepingClipboard clipboard;
  QueryCommandProcessor processor(fixture->db, settings, sink,
                                  (pick & 16) ? nullptr : &clipboard);

  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (processor.answerIfQuery(input)) {
    check(!input.empty());
    check(sink.replies == 1);
  } else {
    check(sink.replies == 0);
  }
  const std::string qeq = settings.qeq_command + " ";
  if (sink.replies == 1 && input.substr(0, qeq.size()) == qeq &&
      onlyPicksRows(input.substr(qeq.size()))) {
    const std::string summary =
        storedSummary(fixture->db, input.substr(qeq.size()), settings);
    if (!summary.empty()) check(sink.last == summary);
  }
  check(sqlite3_total_changes(fixture->db.handle()) == fixture->changes);
  check(schemaObjects(fixture->db) == fixture->schema_objects);
  return 0;
}
