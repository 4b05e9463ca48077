// holds(): the search words' match, a plain substring test on bytes with
// ASCII letters folded.
#include "db/text_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "db/equipment_database.h"

namespace didedudu {
namespace {

TEST(TextFunctionsTest, HoldsIsAPlainCaseFoldedSubstringTest) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  const struct {
    const char* sql;  // holds(...) as SQL
    const char* result;
  } cases[] = {
      {"holds('Yeti Fur Boots', 'fur b')", "1"},
      {"holds('yeti fur boots', 'FUR')", "1"},
      {"holds('yeti', 'yeti')", "1"},
      {"holds('yeti', '')", "1"},
      {"holds('', '')", "1"},
      {"holds('yet', 'yeti')", "0"},
      {"holds('yeti', 'y%')", "0"},  // no wildcards
      {"holds('yeti', '_')", "0"},
      {"holds('100% water_', '0% WATER_')", "1"},
      {"holds('a''dam', '''')", "1"},
      {"holds('aab', 'ab')", "1"},   // a start that fails, then one that holds
      {"holds(x'C9', x'E9')", "0"},  // only ASCII letters fold
      {"holds(x'41C9', x'61C9')", "1"},
      {"holds(x'610062', x'0062')", "1"},  // bytes, NULs included
      {"holds(12345, 34)", "1"},           // numbers as their text
      {"holds(NULL, 'a')", ""},
      {"holds('a', NULL)", ""},
  };
  for (const auto& c : cases) {
    std::string result = "<no row>";
    const Status status =
        db.execute(std::string("select ") + c.sql,
                   [&](const RowView& row) { result.assign(row.value(0)); });
    ASSERT_TRUE(status.ok()) << c.sql << ": " << status.message();
    EXPECT_EQ(result, c.result) << c.sql;
  }
}

TEST(TextFunctionsTest, WordsLongerThanTheBufferAreFoldedToo) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  const std::string text(1000, 'a');
  std::string result;
  ASSERT_TRUE(
      db.execute("select holds(?1, ?2)", {text, std::string(300, 'A')},
                 [&](const RowView& row) { result.assign(row.value(0)); })
          .ok());
  EXPECT_EQ(result, "1");
}

}  // namespace
}  // namespace didedudu
