/*
 * Drives the settings store against real files: a test puts text, links or wrong kinds of file at
 * one path, loads ProxySettings through a FileSettingsStore, and often saves and looks at the disk
 * again. What is checked is both the values that come back and what the save did to the folder:
 * replaced lines, permissions, links, leftover files. The fixture's directory is shared state, so
 * loops over cases clear it or overwrite the file before the next case. One test reads a
 * fingerprint store from the same path.
 */
#include "posix/file_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "posix/file_fingerprint_store.h"
#include "settings/proxy_settings.h"

namespace didedudu {
namespace {

// The directory carries the running test's name, so two tests of this fixture do not meet in one
// folder.
class FileSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("didedudu-settings-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached TearDown, so its files may still be here. remove_all
    // does not mind a missing path.
    std::filesystem::remove_all(dir_);
    // The "sub" folder is only named here, not made. A test that saves without calling write()
    // first therefore also checks that the save makes the folder.
    path_ = (dir_ / "sub" / "settings.conf").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& text) {
    std::filesystem::create_directories(dir_ / "sub");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // store opens the file. Opening it also empties the file, so a second call replaces the first
    // text.
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every entry of `folder`, so that a leftover temporary file shows.
  std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order; sorted, two listings can be
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path dir_;
  std::string path_;
};

// Loading is a side effect that callers rely on: they check `settings` after this returns.
std::vector<std::string> problemTexts(ProxySettings& settings,
                                      SettingsStore& store) {
  std::vector<std::string> texts;
  for (const SettingProblem& p : settings.load(store))
    texts.push_back(p.text());
  return texts;
}

TEST_F(FileSettingsStoreTest, HandWrittenFileLoads) {
  // The good lines differ in form on purpose: no blanks around "=", a carriage return at the end,
  // blanks before the name. None of that may reach the value.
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
  // The problems do not follow the file's order: service port comes first although its line stands
  // after mxp. The comment line and the line without "=" are passed over without a problem.
  EXPECT_EQ(problemTexts(s, store),
            (std::vector<std::string>{
                "service port = 99999999999: out of range; allowed: 0 to "
                "65535",
                "mxp = yes: not a whole number; allowed: 0 (off) or 1 (on)"}));
  EXPECT_EQ(s.host_name, "mud.example.org");
  EXPECT_EQ(s.host_port, 5000);
  EXPECT_TRUE(s.masslog);
  EXPECT_FALSE(s.mxp);
  EXPECT_EQ(s.service_port, 4000);
  // The quotes go, but the two blanks before the text and the one after it stay.
  EXPECT_EQ(s.item_command, "  it ");
  EXPECT_EQ(store.readError(), "");
}

// Numbers as the file gives them: a negative one is not wrapped round into
// a large one, and a large one is read as it is, for the rules to refuse.
TEST_F(FileSettingsStoreTest, NumbersAreReadAsWritten) {
  struct Case {
    const char* text;
    std::optional<uint32_t> number;
  };
  // 4294967295 is the largest 32-bit value. One more would wrap to 0, and 12345678901 to
  // 3755744309, so both must give no number. Text after the digits also spoils the number, even
  // when it looks like a comment.
  const Case cases[] = {
      {"0", 0u},
      {"4000", 4000u},
      {" +4000 ", 4000u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"12345678901", std::nullopt},
      {"4000 # no", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    write(std::string("service port = ") + c.text + "\n");
    FileSettingsStore store(path_);
    EXPECT_EQ(store.readNumber("service port"), c.number) << c.text;
  }
}

TEST_F(FileSettingsStoreTest, TextsSurviveSaveAndLoad) {
  // Each of these could be changed by a plain "name = value" line: blanks at the ends trimmed,
  // quotes or backslashes taken as syntax, a second "=" or a "#" misread.
  const std::string texts[] = {"",        " lead", "trail ", "\"quoted\"",
                               "a\\b\"c", "x = y", "#hash",  "\tTab\t"};
  for (const std::string& text : texts) {
    ProxySettings s;
    s.qeq_command = text;
    FileSettingsStore store(path_);
    // This store has loaded nothing before it saves. From the second text on, the file of the
    // previous pass is there and its value must give way.
    ASSERT_TRUE(s.save(store).ok());
    // A second store has to take the value from the disk, not from anything the saving one may
    // remember.
    FileSettingsStore fresh(path_);
    ProxySettings back;
    back.load(fresh);
    EXPECT_EQ(back.qeq_command, text) << "text [" << text << "]";
  }
}

TEST_F(FileSettingsStoreTest, SaveKeepsOtherLinesAndReplacesInPlace) {
  // mxp stands here twice. The save must change the first line where it is and drop the second, or
  // an old value would stay behind.
  write("# comment\nhost name = h\nmxp = 0\nmasslog = 1\nmxp = 0\n");
  FileSettingsStore store(path_);
  ProxySettings s;
  s.load(store);
  s.mxp = true;
  ASSERT_TRUE(s.save(store).ok());
  std::string text = read();
  // rfind with position 0 can only match at the very start, so this is a test for a prefix; lines
  // added by the save may follow it.
  EXPECT_EQ(text.rfind("# comment\nhost name = h\nmxp = 1\nmasslog = 1\n", 0),
            0u)
      << text;
  EXPECT_EQ(text.find("mxp = 0"), std::string::npos);
  // service port had no line, yet the save adds one with its default, while host port, also
  // absent, gets none.
  EXPECT_NE(text.find("service port = 4000\n"), std::string::npos);
  EXPECT_EQ(text.find("host port"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(FileSettingsStoreTest, AFolderThatCannotBeMadeFailsTheSave) {
  // /proc takes no new directories, not even from root, so the failure does not depend on who runs
  // the test.
  FileSettingsStore store("/proc/no/such/dir/settings.conf");
  ProxySettings s;
  s.load(store);  // missing file: defaults
  EXPECT_EQ(store.readError(), "");
  const Status saved = s.save(store);
  EXPECT_EQ(
      saved.message().rfind(
          "cannot save the settings to /proc/no/such/dir/settings.conf: ", 0),
      0u)
      << saved.message();
}

// A file that is there but cannot be read is reported, read as empty, and
// never saved over, whatever the damage.
TEST_F(FileSettingsStoreTest, AnUnreadableFileIsToldAndNeverSavedOver) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* reason;
    bool needs_non_root;
  };
  // Opening a FIFO to read normally waits for a writer, so a store that did so would hang here
  // instead of failing.
  const Case cases[] = {
      {"a folder",
       [](const std::string& path) { std::filesystem::create_directory(path); },
       "Is a directory", false},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
       "not a regular file", false},
      {"links that go round",
       [](const std::string& path) {
         // A relative target is resolved from the link's own folder, so this link leads to itself.
         std::filesystem::create_symlink("settings.conf", path);
       },
       "Too many levels of symbolic links", false},
      {"no read permission",
       [](const std::string& path) {
         std::ofstream(path) << "host name = mine\n";
         // Write-only: the save could open this file, so its refusal has to come from the failed
         // read.
         chmod(path.c_str(), 0200);
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    if (c.needs_non_root && geteuid() == 0) continue;  // root reads anyway
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "sub");
    c.damage(path_);
    // lstat describes the link itself; stat would follow the link that leads to itself and fail.
    struct stat before;
    ASSERT_EQ(lstat(path_.c_str(), &before), 0) << c.name;

    FileSettingsStore store(path_);
    ProxySettings s;
    // Not the default, so the comparison below shows that a failed read resets the settings
    // instead of leaving them alone.
    s.mxp = true;
    EXPECT_TRUE(problemTexts(s, store).empty()) << c.name;
    EXPECT_EQ(s, ProxySettings()) << c.name;
    EXPECT_EQ(store.readError(), "cannot read " + path_ + ": " + c.reason)
        << c.name;
    const Status saved = s.save(store);
    EXPECT_FALSE(saved.ok()) << c.name;
    EXPECT_NE(saved.message().find(store.readError()), std::string::npos)
        << c.name << ": " << saved.message();

    struct stat after;
    ASSERT_EQ(lstat(path_.c_str(), &after), 0) << c.name;
    // A file renamed over the old one would bring another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_mtime, before.st_mtime) << c.name;
    EXPECT_EQ(entries(dir_ / "sub"), std::vector<std::string>{"settings.conf"})
        << c.name;
  }
}

// Saving through a symbolic link replaces the file it leads to, made beside
// that file, and leaves the link (and its own folder) as they were.
// A game's pin is its own line; a file that cannot be read is a failure,
// never "no pin", or the game would be trusted again on first use.
TEST_F(FileSettingsStoreTest, FingerprintLinesAreReadOrTheReadFails) {
  const std::string game = "game.example:4000";
  struct Case {
    const char* name;
    std::function<void()> make;
    // Two levels: `fails` is about the read itself, while an empty value means that the read
    // worked and found no pin.
    std::optional<std::string> value;  // when the read works
    bool fails;
  };
  const Case cases[] = {
      {"no file", [] {}, std::nullopt, false},
      {"other lines only",
       [&] { write("tls fingerprint other.example:4000 = authority\n"); },
       std::nullopt, false},
      {"the game's line",
       [&] {
         write("port = 4000\ntls fingerprint " + game + " = authority\n");
       },
       std::string("authority"), false},
      {"a folder where the file should be",
       [&] { std::filesystem::create_directories(path_); }, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    c.make();
    FileFingerprintStore store(path_);
    const Expected<std::optional<std::string>> saved = store.saved(game);
    EXPECT_EQ(!saved.ok(), c.fails) << saved.status().message();
    if (saved.ok()) {
      EXPECT_EQ(*saved, c.value);
    }
  }
}

TEST_F(FileSettingsStoreTest, SavingWritesThroughSymbolicLinks) {
  struct Case {
    const char* name;
    // Links are named from dir_, but a relative target counts from the link's folder:
    // "../real/settings.conf" in "sub" leads to "real/settings.conf" under dir_. "ABS" stands for
    // dir_, known only at run time.
    std::vector<std::pair<std::string, std::string>> links;  // link, to
    bool target_exists;
  };
  const Case cases[] = {
      {"a relative link",
       {{"sub/settings.conf", "../real/settings.conf"}},
       true},
      {"an absolute link",
       {{"sub/settings.conf", "ABS/real/settings.conf"}},
       true},
      {"a link to a link",
       {{"sub/settings.conf", "../sub/middle.conf"},
        {"sub/middle.conf", "../real/settings.conf"}},
       true},
      {"a link to a file not made yet",
       {{"sub/settings.conf", "../real/settings.conf"}},
       false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "sub");
    std::filesystem::create_directories(dir_ / "real");
    const std::filesystem::path target = dir_ / "real" / "settings.conf";
    if (c.target_exists) {
      std::ofstream(target) << "# mine\nhost name = h\nmxp = 0\n";
      // Set outright because the umask shapes a new file's mode. It also differs from the 0600
      // expected of a file the save makes.
      chmod(target.c_str(), 0644);
    }
    for (const auto& [link, to] : c.links) {
      std::string destination = to;
      if (destination.rfind("ABS", 0) == 0)
        destination = dir_.string() + destination.substr(3);
      std::filesystem::create_symlink(destination, dir_ / link);
    }
    // Taken once the links exist, so a temporary file left beside them would show.
    const std::vector<std::string> sub_before = entries(dir_ / "sub");

    FileSettingsStore store(path_);
    ProxySettings s;
    s.load(store);
    s.mxp = true;
    const Status saved = s.save(store);
    ASSERT_TRUE(saved.ok()) << c.name << ": " << saved.message();

    for (const auto& [link, to] : c.links)
      EXPECT_TRUE(std::filesystem::is_symlink(dir_ / link)) << c.name;
    EXPECT_EQ(entries(dir_ / "sub"), sub_before) << c.name;
    EXPECT_EQ(entries(dir_ / "real"), std::vector<std::string>{"settings.conf"})
        << c.name;
    // Read by its real path, so the text cannot come from a file that took the link's place.
    std::ifstream in(target);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("mxp = 1\n"), std::string::npos) << c.name;
    if (c.target_exists) {
      EXPECT_EQ(text.rfind("# mine\nhost name = h\nmxp = 1\n", 0), 0u)
          << c.name;
    }
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The file keeps its permissions; a new one is the player's alone.
    EXPECT_EQ(st.st_mode & 0777, c.target_exists ? 0644u : 0600u) << c.name;
  }
}

// A folder where no file can be made: the save fails with the reason, and
// the file and the folder stay as they were.
TEST_F(FileSettingsStoreTest, AFolderThatTakesNoFileFailsTheSave) {
  // Root writes into a read-only folder; /proc/self takes no new file from
  // anyone, and reads the missing settings file as empty.
  const bool root = geteuid() == 0;
  const std::string path =
      root ? std::string("/proc/self/settings.conf") : path_;
  if (!root) {
    write("# mine\nmxp = 0\n");
    // Without write permission on the folder no file can be made or renamed in it, though
    // settings.conf itself stays writable. A save that fell back to writing in place would be
    // caught by the read below.
    chmod((dir_ / "sub").c_str(), 0555);
  }
  FileSettingsStore store(path);
  ProxySettings s;
  s.load(store);
  s.mxp = true;
  const Status saved = s.save(store);
  EXPECT_EQ(
      saved.message().rfind("cannot save the settings to " + path + ": ", 0),
      0u)
      << saved.message();
  if (!root) {
    // Given back before TearDown, which could not empty the folder otherwise.
    chmod((dir_ / "sub").c_str(), 0755);
    EXPECT_EQ(read(), "# mine\nmxp = 0\n");
    EXPECT_EQ(entries(dir_ / "sub"), std::vector<std::string>{"settings.conf"});
  }
}

}  // namespace
}  // namespace didedudu
