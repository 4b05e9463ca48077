// Every one-item answer compared with the renderers run directly on the
// stored row: qeq by exact name, item and details, in plain and MXP form,
// over the whole built-in data set and over a generated user data file with
// odd values. The query path (player SQL under its rules, the count, the
// select, the namemap lookup) must not change a byte of what the row says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "db/eq_columns.h"
#include "db/schema.h"
#include "didedudu_dataset.h"
#include "present/detailed_item_view.h"
#include "present/item_summary_line.h"
#include "query/query_command_processor.h"
#include "query/sql_text.h"
#include "query_harness.h"
#include "support/test_database.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

using StoredRow = std::vector<std::optional<std::string>>;

// Every eq row, copied out of the database in rowid order.
std::vector<StoredRow> storedRows(EquipmentDatabase& db) {
  std::vector<StoredRow> rows;
  EXPECT_TRUE(
      db.execute("select * from eq order by rowid", [&](const RowView& row) {
          StoredRow& copy = rows.emplace_back();
          for (int i = 0; i < row.columns(); ++i)
            copy.emplace_back(row.value(i));
        }).ok());
  return rows;
}

// shortname -> the long name that an MXP summary links: of several, the
// greatest (the lookup walks the key's index and keeps the last).
std::map<std::string, std::string> longNames(EquipmentDatabase& db) {
  std::map<std::string, std::string> names;
  EXPECT_TRUE(db.execute("select shortname, longname from namemap",
                         [&](const RowView& row) {
                           std::string& name = names[std::string(row.value(0))];
                           name = std::max(name, std::string(row.value(1)));
                         })
                  .ok());
  return names;
}

// Keeps the pointers that a RowView borrows.
struct RowPointers {
  explicit RowPointers(const StoredRow& row) {
    for (const auto& value : row)
      pointers.push_back(value ? value->c_str() : nullptr);
  }
  RowView view() const {
    return RowView(static_cast<int>(pointers.size()), pointers.data());
  }
  std::vector<const char*> pointers;
};

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

// How many names hold `word` as `item` matches it: ASCII case folded, no
// wildcards.
int namesHolding(const std::vector<std::string>& lowered_names,
                 const std::string& word) {
  const std::string wanted = lowered(word);
  int count = 0;
  for (const std::string& name : lowered_names)
    count += name.find(wanted) != std::string::npos;
  return count;
}

class AnswerDifferential {
 public:
  explicit AnswerDifferential(EquipmentDatabase& db)
      : db_(db), processor_(db, settings_, sink_, &clipboard_) {}

  std::string ask(const std::string& input, bool mxp) {
    sink_.replies.clear();
    EXPECT_TRUE(processor_.answerIfQuery(input, mxp)) << input;
    return sink_.replies.size() == 1 ? sink_.replies[0] : "<no one reply>";
  }

  // Compares every row; returns how many names `item` finds once.
  int compareAll() {
    const std::vector<StoredRow> rows = storedRows(db_);
    const std::map<std::string, std::string> long_names = longNames(db_);
    std::vector<std::string> lowered_names;
    for (const StoredRow& row : rows) lowered_names.push_back(lowered(*row[0]));
    int found_once = 0;
    for (const StoredRow& row : rows) {
      const std::string& name = *row[kEqName];
      const RowPointers stored(row);
      const bool unique = namesHolding(lowered_names, name) == 1;
      found_once += unique;
      for (bool mxp : {false, true}) {
        SummaryStyle style;
        style.mxp = mxp;
        if (mxp) {
          auto it = long_names.find(name);
          if (it != long_names.end()) style.long_name = it->second;
        }
        std::string summary;
        writeItemSummaryLine(&summary, stored.view(), style);
        const std::string qeq =
            ask("qeq where name = " + sqlQuote(name) + "\n", mxp);
        EXPECT_EQ(qeq, summary) << "qeq by name, mxp " << mxp << ": " << name;
        if (!unique) continue;
        EXPECT_EQ(ask("item " + name + "\n", mxp), qeq)
            << "item, mxp " << mxp << ": " << name;
        std::string view;
        writeDetailedItemView(&view, stored.view(), mxp);
        EXPECT_EQ(ask("details " + name + "\n", mxp), view)
            << "details, mxp " << mxp << ": " << name;
      }
      if (::testing::Test::HasFailure()) break;  // one name tells enough
    }
    return found_once;
  }

 private:
  EquipmentDatabase& db_;
  ProxySettings settings_;
  testing::RecordingSink sink_;
  testing::RecordingClipboard clipboard_;
  QueryCommandProcessor processor_;
};

TEST(AnswerDifferentialTest, BuiltInDataSet) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.loadEmbeddedDataSet(embeddedDataSetBytes()));
  ASSERT_EQ(testing::countRows(&db, "eq"), 2761);
  // The other 43 names are contained in longer ones.
  EXPECT_EQ(AnswerDifferential(db).compareAll(), 2718);
}

// A user data file of the kind players share: quotes, '|', '<', '&', long
// names, blanks at the ends, zero and negative figures, texts where numbers
// belong, NULLs where the schema allows them.
std::vector<std::string> randomUserData(unsigned seed, int records) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const char* const kPieces[] = {
      "sword",  "yeti",     "'",    "\"",    "|",        "<",       ">",
      "&",      " ",        "a b",  "%",     "_",        "NONE",    "!good",
      "!evil",  "!neutral", "mage", "thief", "glow hum", "\x1b[1m", "\xe9",
      "<send>", "&amp;",    "-",    "0"};
  auto text = [&](int max_pieces) {
    std::string out;
    for (int n = pick(max_pieces) + 1; n > 0; --n)
      out += kPieces[pick(std::size(kPieces))];
    return out;
  };
  auto quoted = [](const std::string& value) { return sqlQuote(value); };
  std::vector<std::string> lines;
  std::vector<std::string> names;
  for (int i = 0; i < records; ++i) {
    // Unique by a numbered core; some as long as a name may be.
    std::string name = text(4) + "#" + std::to_string(i) + text(3);
    if (i % 17 == 0) name.resize(255, 'x');
    names.push_back(name);
    std::vector<std::pair<int, std::string>> values;
    for (int column = kEqDam; column < kEqColumnCount; ++column) {
      switch (column) {
        case kEqKind:
        case kEqWear:
        case kEqAffects:
        case kEqSpells:
        case kEqAntialignment:
        case kEqFlags:
        case kEqAnticlass:
          values.emplace_back(column, quoted(text(5)));
          break;
        default: {
          const int roll = pick(10);
          const std::string number = std::to_string(pick(41) - 20);
          values.emplace_back(column, roll < 4   ? "0"
                                      : roll < 8 ? number
                                      : roll < 9 ? quoted(number + "x")
                                                 : "NULL");
        }
      }
    }
    values.emplace_back(kEqDamage, quoted(text(2)));
    for (auto& [column, value] : values) {
      if (value == "NULL" && kEqColumnNotNull[column]) value = "0";
    }
    lines.push_back(testing::eqRecord(name, values));
  }
  lines.push_back("NAMEMAP");
  for (size_t i = 0; i < names.size(); i += 3)
    lines.push_back(quoted(names[i]) + ", " + quoted(text(4)));
  lines.push_back("POPS");
  lines.push_back("END");
  return lines;
}

TEST(AnswerDifferentialTest, GeneratedUserData) {
  EquipmentDatabase db;
  testing::loadLines(&db, randomUserData(/*seed=*/20261216, 300));
  ASSERT_EQ(testing::countRows(&db, "eq"), 300);
  EXPECT_GT(AnswerDifferential(db).compareAll(), 200);
}

// `qeq help` and the column list of a `no such column` error, checked
// against the table the database holds: its columns as the database lists
// them, and each column's kind from the values stored in it.
TEST(AnswerDifferentialTest, QeqHelpTellsTheColumnsTheTableHolds) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.loadEmbeddedDataSet(embeddedDataSetBytes()));
  std::vector<std::string> names;
  ASSERT_TRUE(
      db.execute("select name from pragma_table_info('eq') order by "
                 "cid",
                 [&](const RowView& row) { names.emplace_back(row.value(0)); })
          .ok());
  ASSERT_EQ(names.size(), 38u);

  testing::QueryHarness harness(db);
  const std::string help = harness.ask("qeq help\r\n", false);
  const std::regex entry(R"((\w+) \((number|text)\))");
  std::vector<std::string> told;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string column = (*it)[1];
    const bool number = (*it)[2] == "number";
    told.push_back(column);
    // A number column holds whole numbers (or nothing), a text column text.
    int others = -1;
    const std::string kinds = number ? "'integer', 'null'" : "'text', 'null'";
    ASSERT_TRUE(
        db.execute("select count(*) from eq where typeof(\"" + column +
                       "\") not in (" + kinds + ")",
                   [&](const RowView& row) { others = readIntColumn(row); })
            .ok());
    EXPECT_EQ(others, 0) << column << " told as " << (*it)[2];
  }
  EXPECT_EQ(told, names);

  // Both examples run as they are written.
  const std::regex example("\n  (qeq [^\n]+)");
  int examples = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), example);
       it != std::sregex_iterator(); ++it, ++examples) {
    const std::string reply = harness.ask((*it)[1].str() + "\r\n", false);
    EXPECT_EQ(reply.find("Query error"), std::string::npos) << reply;
    EXPECT_NE(reply, "No matches found\n") << (*it)[1];
  }
  EXPECT_EQ(examples, 2);

  std::string listed;
  for (const std::string& name : names)
    listed += (listed.empty() ? "" : ", ") + name;
  EXPECT_EQ(harness.ask("qeq where type = 'weapon'\r\n", false),
            "Query error: no such column: type; the columns of eq are " +
                listed + " (qeq help tells their kinds)\n");
}

}  // namespace
}  // namespace didedudu
