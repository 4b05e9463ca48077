// The working folder's files on Windows: a folder of the name is refused
// and left alone, a regular file is read and appended to.
#include "win32/windows_local_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace didedudu {
namespace {

// Gives each test a folder holding a directory named didedudu.csv and a regular file of four
// bytes: a, CR, LF, b.
class WindowsLocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = std::string(temp) + "didedudu-files-" +
           std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(path("didedudu.csv").c_str(), nullptr));
    ASSERT_EQ(files_.append(path("regular"), "a\r\nb"), "");
  }
  void TearDown() override {
    RemoveDirectoryA(path("didedudu.csv").c_str());
    DeleteFileA(path("regular").c_str());
    DeleteFileA(path("new.log").c_str());
    // RemoveDirectoryA removes only an empty folder, so this comes last; deleting new.log simply
    // fails after a test that never made it.
    RemoveDirectoryA(dir_.c_str());
  }

  std::string path(const std::string& name) const { return dir_ + name; }

  std::string dir_;
  WindowsLocalFiles files_;
};

TEST_F(WindowsLocalFilesTest, OnlyRegularFilesAreRead) {
  const FileRead regular = files_.read(path("regular"));
  EXPECT_EQ(regular.status, FileRead::Status::kRead);
  EXPECT_EQ(regular.bytes, "a\r\nb");
  EXPECT_EQ(files_.read(path("absent")).status, FileRead::Status::kAbsent);
  const FileRead folder = files_.read(path("didedudu.csv"));
  EXPECT_EQ(folder.status, FileRead::Status::kRefused);
  EXPECT_EQ(folder.problem, "is a directory");
  EXPECT_EQ(files_.inspect(path("didedudu.csv")), "is a directory");
  EXPECT_EQ(files_.inspect(path("regular")), "");
  // An absent file is no problem to inspect, since append can create it.
  EXPECT_EQ(files_.inspect(path("absent")), "");
}

TEST_F(WindowsLocalFilesTest, AppendsOnlyToRegularFiles) {
  EXPECT_EQ(files_.append(path("regular"), "\r\nc"), "");
  EXPECT_EQ(files_.read(path("regular")).bytes, "a\r\nb\r\nc");
  // The length 3 is given because a plain literal would end at the NUL and leave one byte; the
  // lone LF must also come back without a CR.
  EXPECT_EQ(files_.append(path("new.log"), std::string("x\0\n", 3)), "");
  EXPECT_EQ(files_.read(path("new.log")).bytes, std::string("x\0\n", 3));
  EXPECT_EQ(files_.append(path("didedudu.csv"), "x"), "is a directory");
}

}  // namespace
}  // namespace didedudu
