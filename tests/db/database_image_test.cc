// The sealed database image: the build's image holds the rows that loading
// the data set gives, in the same order; the user's file on top of it gives
// what loading it before the data set gives; a damaged image is refused.
#include "db/database_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/equipment_database.h"
#include "didedudu_dataset.h"
#include "didedudu_db_image.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

// Every row of the three tables in stored order, each row's values joined
// (NULL told apart from the empty text).
std::vector<std::string> rowsInOrder(EquipmentDatabase& db) {
  std::vector<std::string> rows;
  for (const char* table : {"eq", "pops", "namemap"}) {
    EXPECT_TRUE(
        db.execute(std::string("select * from ") + table + " order by rowid",
                   [&](const RowView& row) {
                     std::string joined = table;
                     for (int i = 0; i < row.columns(); ++i) {
                       joined += '|';
                       joined += row.value(i).data() == nullptr
                                     ? std::string("NULL")
                                     : "'" + std::string(row.value(i)) + "'";
                     }
                     rows.push_back(joined);
                   })
            .ok());
  }
  return rows;
}

TEST(DatabaseImageTest, TheBuildsImageHoldsTheDataSetsRowsInOrder) {
  EquipmentDatabase loaded;
  ASSERT_TRUE(loaded.open());
  ASSERT_TRUE(loaded.loadEmbeddedDataSet(embeddedDataSetBytes()));
  const std::vector<std::string> expected = rowsInOrder(loaded);
  EXPECT_EQ(expected.size(), 2761u + 2804u + 2471u);
  for (bool writable : {true, false}) {
    EquipmentDatabase imaged;
    ASSERT_TRUE(imaged.openImage(embeddedDatabaseImage(), writable));
    EXPECT_EQ(rowsInOrder(imaged), expected) << writable;
    // Read where it lies, the image takes no row.
    const std::string record = testing::eqRecord("a new thing") + "\n";
    LineRecordReader reader(record);
    EXPECT_EQ(imaged.loadRecords(reader, nullptr, Placement::kBefore).inserted,
              writable ? 1u : 0u);
  }
}

// A user file that adds items, takes the place of built-in ones (an item, a
// pops row, a namemap row) and repeats a key of its own (the first wins).
std::string userFile() {
  const std::vector<std::string> lines = {
      testing::eqRecord("a new thing", {{3, "7"}}),
      testing::eqRecord("yeti fur boots", {{3, "99"}}),  // built-in name
      testing::eqRecord("a new thing", {{3, "8"}}),      // repeated: dropped
      "NAMEMAP",
      "'yeti fur boots', 'a pair of yeti fur boots'",
      "'a new thing', 'a thing'",
      "POPS",
      "'the yeti', 'a pair of yeti fur boots'",
      "'a thing keeper', 'a thing'",
      "END"};
  std::string data;
  for (const std::string& line : lines) data += line + "\n";
  return data;
}

TEST(DatabaseImageTest, UserRowsOnTopOfTheImageStandWhereTheyStoodBefore) {
  const std::string user = userFile();
  // Before: the user file first, then the data set, whose rows with a key
  // already there are refused.
  EquipmentDatabase before;
  ASSERT_TRUE(before.open());
  LineRecordReader first(user);
  ASSERT_TRUE(before.loadRecords(first, nullptr, Placement::kBefore).committed);
  ASSERT_TRUE(before.loadEmbeddedDataSet(embeddedDataSetBytes()));
  // Now: the image, then the user file placed before its rows.
  EquipmentDatabase now;
  ASSERT_TRUE(now.openImage(embeddedDatabaseImage()));
  LineRecordReader second(user);
  const LoadSummary summary =
      now.loadRecords(second, nullptr, Placement::kBefore);
  EXPECT_TRUE(summary.committed);
  EXPECT_EQ(summary.inserted, 6u);  // all but the repeated item
  const std::vector<std::string> rows = rowsInOrder(now);
  EXPECT_EQ(rows, rowsInOrder(before));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 20), "eq|'a new thing'|''|");
  EXPECT_EQ(rows[1].substr(0, 31), "eq|'yeti fur boots'|''|'0'|'99'");
}

TEST(DatabaseImageTest, DamagedImagesAreRefused) {
  const std::string image(embeddedDatabaseImage());
  ASSERT_TRUE(unsealImage(image).has_value());
  const size_t n = image.size();
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::vector<Damage> cases = {
      {"empty", ""},
      {"trailer only", image.substr(n - 16)},
      {"cut by one byte", image.substr(0, n - 1)},
      {"cut by a page", image.substr(0, n - 16 - 4096) + image.substr(n - 16)},
      {"no trailer", image.substr(0, n - 16)},
  };
  for (size_t at : {size_t{0}, size_t{100}, n / 2, n - 17, n - 9, n - 1}) {
    std::string flipped = image;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    cases.push_back({"one bit flipped", flipped});
  }
  for (const Damage& c : cases) {
    EXPECT_FALSE(unsealImage(c.bytes).has_value()) << c.name;
    EquipmentDatabase db;
    EXPECT_FALSE(db.openImage(c.bytes)) << c.name;
    EXPECT_FALSE(db.isOpen()) << c.name;
  }
}

// A sealed file that SQLite cannot read as the database is refused too.
TEST(DatabaseImageTest, ASealedNonDatabaseIsRefused) {
  for (const std::string& inner :
       {std::string("not a database"), std::string(4096, '\0')}) {
    EquipmentDatabase db;
    EXPECT_FALSE(db.openImage(sealImage(inner))) << inner.size();
  }
}

}  // namespace
}  // namespace didedudu
