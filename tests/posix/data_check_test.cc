/*
 * Writes a small data file in which five lines each carry a different fault, and compares the
 * report that checkDataFile() gives on it character for character. A second call names a path that
 * does not exist. Faults in the records go to the first stream, a file that cannot be read to the
 * second, and both calls return 1.
 */
#include "posix/data_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/eq_columns.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

TEST(DataCheckTest, ReportsEveryRecordThatAddsNoRowWithItsLine) {
  using testing::eqRecord;
  std::string path =
      (std::filesystem::temp_directory_path() / "didedudu-data-check.csv")
          .string();
  std::string short_record = eqRecord("short");
  // Cuts the last comma and what follows it, so that the record is one value short.
  short_record.erase(short_record.rfind(','));
  std::ofstream(path, std::ios::binary)
      << eqRecord("good") << "\n"                    // 1 loads
      << short_record << "\r\n"                      // 2 value count
      << eqRecord("x", {{kEqName, "NULL"}}) << "\n"  // 3 NULL
      << eqRecord("good") << "\n"                    // 4 duplicate
      << "POPS\n"                                    // 5 marker
      << "'unterminated\n"                           // 6 format
      << "NAMEMAP\n"                                 // 7 section
      << "'good', 'a good thing'\n";                 // 8 loads
  std::ostringstream out, err;
  EXPECT_EQ(checkDataFile(path, out, err), 1);
  EXPECT_EQ(out.str(),
            "line 2 (eq): value count: " + short_record.substr(0, 60) +
                "...\n"
                "line 3 (eq): NULL in a column that forbids it: " +
                eqRecord("x", {{kEqName, "NULL"}}).substr(0, 60) +
                "...\n"
                "line 4 (eq): duplicate key: " +
                eqRecord("good").substr(0, 60) +
                "...\n"
                "line 5 (eq): marker out of place: POPS\n"
                "line 6 (eq): format: not a list of values: 'unterminated\n" +
                path +
                ": 2 rows would load, 5 records would add no row (no END "
                "line: read to the end)\n");
  EXPECT_EQ(err.str(), "");
  std::remove(path.c_str());

  std::ostringstream none_out, none_err;
  EXPECT_EQ(checkDataFile("/no/such/file.csv", none_out, none_err), 1);
  EXPECT_EQ(none_err.str(),
            "didedudu: /no/such/file.csv cannot be read (No such file or "
            "directory)\n");
}

}  // namespace
}  // namespace didedudu
