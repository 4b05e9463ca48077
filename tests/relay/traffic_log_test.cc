// The traffic log file: records appended as raw bytes, and a file that
// cannot be opened skipped without a word.
#include "relay/traffic_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace didedudu {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileTrafficLog, AppendsRecordsAsRawBytes) {
  const std::string path = ::testing::TempDir() + "masslog_test.log";
  std::remove(path.c_str());
  FileTrafficLog log(path);
  log.append(kClientRecordPrefix, std::string("a\0\xff\r\n", 5));
  log.append(kServerRecordPrefix, "");
  log.append(kLineRecordPrefix, "x\r");
  EXPECT_EQ(readFile(path),
            std::string("\ngot: a\0\xff\r\n\nrgot: \nen masse: x\r", 31));
  std::remove(path.c_str());
}

TEST(FileTrafficLog, UnopenableFileIsSkippedAndReportedOnce) {
  std::vector<std::string> reports;
  FileTrafficLog log(
      ::testing::TempDir() + "no/such/dir/masslog.log",
      [&](const std::string& message) { reports.push_back(message); });
  log.append(kClientRecordPrefix, "text");  // must simply return
  log.append(kClientRecordPrefix, "more");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("no/such/dir/masslog.log"), std::string::npos);
}

}  // namespace
}  // namespace didedudu
