// The working directory's files on Linux: only regular files are used, and
// nothing else of the name is waited on (a FIFO without a writer would hang
// a blocking open); the file a player names is read as asked.
#include "posix/posix_local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace didedudu {
namespace {

namespace fs = std::filesystem;

class PosixLocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::path(::testing::TempDir()) /
           ("didedudu-files-" + std::to_string(::getpid()));
    // A run that was killed may have left this directory behind, and mkfifo fails on a name that
    // exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test reads it.
    std::ofstream(path("regular"), std::ios::binary) << "a\nb";
    fs::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // A link to /dev/null stands in for a device node, which takes privileges to create. It also
    // shows that links are followed before the type is judged.
    fs::create_symlink("/dev/null", path("device"));
    fs::create_symlink(path("regular"), path("link"));
  }
  // remove_all deletes the links themselves and not their targets, so /dev/null is untouched.
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const {
    return (dir_ / name).string();
  }

  fs::path dir_;
  PosixLocalFiles files_;
};

TEST_F(PosixLocalFilesTest, OnlyRegularFilesAreRead) {
  struct Case {
    const char* name;
    FileRead::Status status;
    std::string bytes_or_problem;
  };
  const Case kCases[] = {
      {"regular", FileRead::Status::kRead, "a\nb"},
      {"link", FileRead::Status::kRead, "a\nb"},
      {"absent", FileRead::Status::kAbsent, ""},
      {"folder", FileRead::Status::kRefused, "is a directory"},
      {"fifo", FileRead::Status::kRefused, "is a FIFO"},
      {"device", FileRead::Status::kRefused, "is a device"},
  };
  for (const Case& c : kCases) {
    const FileRead got = files_.read(path(c.name));
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.status == FileRead::Status::kRead ? got.bytes : got.problem,
              c.bytes_or_problem)
        << c.name;
    // An absent file gives the same empty answer as a regular one, so an empty result does not
    // mean that the file exists.
    EXPECT_EQ(files_.inspect(path(c.name)),
              c.status == FileRead::Status::kRefused ? c.bytes_or_problem : "")
        << c.name;
  }
}

TEST_F(PosixLocalFilesTest, AppendsOnlyToRegularFiles) {
  EXPECT_EQ(files_.append(path("regular"), "\nc"), "");
  EXPECT_EQ(files_.read(path("regular")).bytes, "a\nb\nc");
  EXPECT_EQ(files_.append(path("new.log"), "x"), "");
  EXPECT_EQ(files_.read(path("new.log")).bytes, "x");
  struct stat st;
  ASSERT_EQ(::stat(path("new.log").c_str(), &st), 0);
  // The mask 077 picks the group and other bits: mode 0600 leaves 0, while 0644 would leave 044
  // and fail.
  EXPECT_EQ(st.st_mode & 077, 0u) << "readable by the user alone";
  EXPECT_EQ(files_.append(path("folder"), "x"), "is a directory");
  EXPECT_EQ(files_.append(path("fifo"), "x"), "is a FIFO");
  EXPECT_EQ(files_.append(path("device"), "x"), "is a device");
}

TEST_F(PosixLocalFilesTest, ANamedFileIsReadAsAskedFifoIncluded) {
  // Opening a FIFO blocks until the other end is opened too, so the writer needs a thread of its
  // own; on one thread the test would hang.
  std::thread writer([&] { std::ofstream(path("fifo")) << "'a'\nEND\n"; });
  const FileRead fifo = readNamedFile(path("fifo"));
  writer.join();
  EXPECT_EQ(fifo.status, FileRead::Status::kRead);
  EXPECT_EQ(fifo.bytes, "'a'\nEND\n");
  EXPECT_EQ(readNamedFile(path("regular")).bytes, "a\nb");
  EXPECT_EQ(readNamedFile(path("folder")).problem, "is a directory");
  EXPECT_EQ(readNamedFile(path("device")).problem, "is a device");
  // Reading /dev/zero never reaches an end, so the refusal has to come from the file's type and
  // not from its contents.
  EXPECT_EQ(readNamedFile("/dev/zero").problem, "is a device");
  // Here absence is a problem with a reason, whereas read() reports it as a status with an empty
  // problem.
  EXPECT_EQ(readNamedFile(path("absent")).problem,
            "cannot be read (No such file or directory)");
}

}  // namespace
}  // namespace didedudu
