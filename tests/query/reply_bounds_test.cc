// Replies are capped: a list shows at most kMaxListEntries entries and
// starts none past kListReplyBytes, says how many it left out, and no reply
// comes near 64 KiB, whatever the rows and however long their values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "present/reply_markup.h"
#include "present/separated_list.h"
#include "query/query_harness.h"

namespace didedudu {
namespace {

std::string numbered(const char* prefix, int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return std::string(prefix) + digits;
}

// 250 items, 60 items whose names are 3000 bytes long, a creature that
// carries 250 things and 250 creatures that carry one thing.
std::vector<std::string> manyRows() {
  std::vector<std::string> lines;
  for (int i = 0; i < 250; ++i)
    lines.push_back(testing::eqRecord(numbered("zq item ", i)));
  for (int i = 0; i < 60; ++i)
    lines.push_back(
        testing::eqRecord(numbered("zl ", i) + " " + std::string(3000, '&')));
  lines.push_back("NAMEMAP");
  for (int i = 0; i < 250; ++i)
    lines.push_back("'" + numbered("zq item ", i) + "', '" +
                    numbered("thing ", i) + "'");
  lines.push_back("POPS");
  for (int i = 0; i < 250; ++i) {
    lines.push_back("'a keeper', '" + numbered("thing ", i) + "'");
    lines.push_back("'" + numbered("keeper ", i) + "', 'shared thing'");
  }
  return lines;
}

class ReplyBoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new EquipmentDatabase();
    testing::loadLines(db_, manyRows());
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  std::string ask(std::string_view input, bool mxp) {
    return harness_.ask(input, mxp);
  }

  static EquipmentDatabase* db_;
  testing::QueryHarness harness_{*db_};
};
EquipmentDatabase* ReplyBoundsTest::db_ = nullptr;

int occurrences(std::string_view text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

TEST_F(ReplyBoundsTest, ListsSayHowManyTheyLeftOut) {
  const struct {
    const char* input;
    int total;
    const char* entry;  // once in each entry of a plain reply
  } cases[] = {
      {"item zq item\n", 250, "zq item "},
      {"qeq where name like 'zq item%' order by name desc\n", 250, "zq item "},
      {"qeq , eq b where eq.name like 'zq item 00%'\n", 3100, "zq item 00"},
      {"pops thing\n", 500, "thing"},
      {"pops shared thing\n", 250, "keeper "},
      {"loads keeper \n", 250, "keeper "},
      {"loads a keeper\n", 250, "thing "},
      {"item zl \n", 60, "zl "},
  };
  for (bool mxp : {false, true}) {
    for (const auto& c : cases) {
      const std::string reply = ask(c.input, mxp);
      // Every entry of these MXP replies is a link.
      const int shown =
          mxp ? occurrences(reply, "</send>") : occurrences(reply, c.entry);
      const std::string note =
          " ... and " + std::to_string(c.total - shown) + " more";
      EXPECT_LE(shown, kMaxListEntries) << c.input << " mxp " << mxp;
      EXPECT_GT(shown, 0) << c.input << " mxp " << mxp;
      EXPECT_NE(reply.find(note), std::string::npos)
          << c.input << " mxp " << mxp << " shown " << shown << ": "
          << reply.substr(reply.size() > 200 ? reply.size() - 200 : 0);
      EXPECT_LT(reply.size(), kListReplyBytes + 8 * 1024)
          << c.input << " mxp " << mxp;
      EXPECT_EQ(reply.back(), '\n') << c.input << " mxp " << mxp;
    }
  }
  // The list keeps the player's order.
  EXPECT_EQ(ask("qeq where name like 'zq item%' order by name desc\n", false)
                .rfind("250 items: zq item 249, zq item 248, ", 0),
            0u);
}

TEST_F(ReplyBoundsTest, LongValuesAreCut) {
  for (bool mxp : {false, true}) {
    const std::string summary = ask("item zl 007\n", mxp);
    EXPECT_LT(summary.size(), 4 * kMaxDataBytes) << mxp;
    const std::string view = ask("details zl 007\n", mxp);
    EXPECT_LT(view.size(), 2 * kMaxDataBytes) << mxp;
    EXPECT_EQ(view.rfind("Object 'zl 007 &", 0), 0u) << mxp;
  }
}

}  // namespace
}  // namespace didedudu
