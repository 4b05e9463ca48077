// The traffic log file: records appended as raw bytes, and a file that
// cannot be opened skipped without a word.
#include "relay/traffic_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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

TEST(FileTrafficLog, UnopenableFileIsSkipped) {
  FileTrafficLog log(::testing::TempDir() + "no/such/dir/masslog.log");
  log.append(kClientRecordPrefix, "text");  // must simply return
}

}  // namespace
}  // namespace didedudu
