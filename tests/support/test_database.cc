/*
 * Writes equipment records as comma-separated SQL values and loads them into a database through a
 * record reader. loadLines ends each record with a line feed for LineRecordReader, sealedImageOf
 * with a NUL for EmbeddedRecordReader. A failed open, image or count is reported as a gtest check,
 * so these helpers belong inside a running test.
 */
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <optional>

#include "db/eq_columns.h"
#include "db/schema.h"

namespace didedudu::testing {

std::string eqRecord(std::string_view name,
                     std::vector<std::pair<int, std::string>> overrides) {
  std::vector<std::string> values(kEqColumnCount, "0");
  for (int text_column : {kEqDamage, kEqKind, kEqWear, kEqSpells,
                          kEqAntialignment, kEqFlags, kEqAnticlass})
    values[text_column] = "''";
  values[kEqAffects] = "'NONE'";
  values[kEqAnticlass] = "'none'";
  std::string quoted = "'";
  // SQL doubles a quote inside a quoted string: the name yeti's becomes 'yeti''s'.
  for (char c : name) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  values[kEqName] = quoted + "'";
  // Applied last and copied as they are, so an override wins even over the name, and a text value
  // must bring its own quotes.
  for (auto& [column, value] : overrides) values[column] = value;
  std::string record;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) record += ", ";
    record += values[i];
  }
  return record;
}

void loadLines(EquipmentDatabase* db, const std::vector<std::string>& lines) {
  // A failed open leaves this function only; the calling test goes on.
  ASSERT_TRUE(db->open());
  std::string data;
  for (const std::string& line : lines) data += line + "\n";
  LineRecordReader reader(data);
  db->loadRecords(reader, nullptr);
}

std::string sealedImageOf(const std::vector<std::string>& records) {
  std::string data;
  for (const std::string& record : records) data += record + '\0';
  EquipmentDatabase db;
  EXPECT_TRUE(db.open());
  EmbeddedRecordReader reader(data);
  db.loadRecords(reader, nullptr);
  Expected<std::string> image = db.sealedImage();
  EXPECT_TRUE(image.ok()) << image.status().message();
  return image.ok() ? *image : std::string();
}

int countRows(EquipmentDatabase* db, std::string_view table) {
  // Stays -1 when the query gives no row, which no real count can equal.
  int count = -1;
  const Status ran = db->execute("select count(*) from " + std::string(table),
                                 [&](const RowView& row) {
                                   count = std::stoi(std::string(row.value(0)));
                                 });
  EXPECT_TRUE(ran.ok()) << table << ": " << ran.toString();
  return count;
}

}  // namespace didedudu::testing
