#include "posix/file_settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "settings/proxy_settings.h"

namespace didedudu {
namespace {

class FileSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("didedudu-settings-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    path_ = (dir_ / "sub" / "settings.conf").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& text) {
    std::filesystem::create_directories(dir_ / "sub");
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(FileSettingsStoreTest, HandWrittenFileLoads) {
  write(
      "# my game\n"
      "host name = mud.example.org\n"
      "host port=5000\r\n"
      "  masslog = 2\n"
      "mxp = yes\n"                   // not a number: default kept
      "service port = 99999999999\n"  // out of range: default kept
      "item command = \"  it \"\n"
      "not a setting line\n");
  FileSettingsStore store(path_);
  ProxySettings s;
  s.load(store);
  EXPECT_EQ(s.host_name, "mud.example.org");
  EXPECT_EQ(s.host_port, 5000);
  EXPECT_TRUE(s.masslog);
  EXPECT_FALSE(s.mxp);
  EXPECT_EQ(s.service_port, 4000);
  EXPECT_EQ(s.item_command, "  it ");
}

TEST_F(FileSettingsStoreTest, TextsSurviveSaveAndLoad) {
  const std::string texts[] = {"",        " lead", "trail ", "\"quoted\"",
                               "a\\b\"c", "x = y", "#hash",  "\tTab\t"};
  for (const std::string& text : texts) {
    ProxySettings s;
    s.qeq_command = text;
    FileSettingsStore store(path_);
    s.save(store);
    FileSettingsStore fresh(path_);
    ProxySettings back;
    back.load(fresh);
    EXPECT_EQ(back.qeq_command, text) << "text [" << text << "]";
  }
}

TEST_F(FileSettingsStoreTest, SaveKeepsOtherLinesAndReplacesInPlace) {
  write("# comment\nhost name = h\nmxp = 0\nmasslog = 1\nmxp = 0\n");
  FileSettingsStore store(path_);
  ProxySettings s;
  s.load(store);
  s.mxp = true;
  s.save(store);
  std::string text = read();
  EXPECT_EQ(text.rfind("# comment\nhost name = h\nmxp = 1\nmasslog = 1\n", 0),
            0u)
      << text;
  EXPECT_EQ(text.find("mxp = 0"), std::string::npos);
  EXPECT_NE(text.find("service port = 4000\n"), std::string::npos);
  EXPECT_EQ(text.find("host port"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(FileSettingsStoreTest, UnwritableDirectoryFailsQuietly) {
  write("mxp = 1\n");
  FileSettingsStore store("/proc/no/such/dir/settings.conf");
  ProxySettings s;
  s.load(store);  // missing file: defaults
  EXPECT_FALSE(s.mxp);
  EXPECT_FALSE(s.save(store));
}

}  // namespace
}  // namespace didedudu
