// The traffic log file: records appended as raw bytes, each in one write,
// and a file that cannot be written skipped and told once.
#include "relay/traffic_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_local_files.h"

namespace didedudu {
namespace {

using testing::MemoryLocalFiles;

// Counts the writes, to show that a record is one.
class CountingFiles : public MemoryLocalFiles {
 public:
  std::string append(const std::string& name, std::string_view bytes) override {
    ++writes;
    return MemoryLocalFiles::append(name, bytes);
  }
  int writes = 0;
};

TEST(FileTrafficLog, AppendsRecordsAsRawBytes) {
  CountingFiles files;
  FileTrafficLog log(files);
  log.append(kClientRecordPrefix, std::string("a\0\xff\r\n", 5));
  log.append(kServerRecordPrefix, "");
  log.append(kLineRecordPrefix, "x\r");
  EXPECT_EQ(files.files["masslog.log"],
            std::string("\ngot: a\0\xff\r\n\nrgot: \nen masse: x\r", 31));
  EXPECT_EQ(files.writes, 3);
}

TEST(FileTrafficLog, UnwritableFileIsSkippedAndReportedOnce) {
  MemoryLocalFiles files;
  files.refused["masslog.log"] = "is a FIFO";
  std::vector<std::string> reports;
  FileTrafficLog log(files, "masslog.log", [&](const std::string& message) {
    reports.push_back(message);
  });
  log.append(kClientRecordPrefix, "text");  // must simply return
  log.append(kClientRecordPrefix, "more");
  EXPECT_EQ(reports, std::vector<std::string>{
                         "masslog.log is a FIFO; the traffic is not logged"});
  EXPECT_TRUE(files.files.empty());
}

TEST(FileTrafficLog, AProblemToldAtStartIsNotToldAgain) {
  MemoryLocalFiles files;
  int reports = 0;
  FileTrafficLog log(files, "masslog.log",
                     [&](const std::string&) { ++reports; });
  EXPECT_EQ(log.checkAtStart(), "");
  files.refused["masslog.log"] = "is a directory";
  EXPECT_EQ(log.checkAtStart(),
            "masslog.log is a directory; the traffic is not logged");
  log.append(kClientRecordPrefix, "text");
  EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace didedudu
