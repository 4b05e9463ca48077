/*
 * Runs RegistrySettingsStore against the real registry of the current user and checks both
 * directions. The fixture writes raw values under a scratch key, a store on the same path loads
 * them into ProxySettings, and for saving the fixture reads the raw bytes back. The tests
 * therefore pin down the stored types and terminators as well as the values. Raw helpers and store
 * share nothing but the key's path, and each helper opens and closes its own handle.
 */
#include "win32/registry_settings_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "settings/proxy_settings.h"
#include "settings/settings_check.h"

namespace didedudu {
namespace {

// A scratch key of its own per test, removed afterwards.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps tests apart, and the process id keeps apart two runs of the program at
    // the same time.
    path_ = std::string("Software\\DideduDU tests\\") + info->name() + " " +
            std::to_string(GetCurrentProcessId());
    // An earlier run that broke off before TearDown may have left this key behind if its process
    // id is now used again. MissingKeyGivesDefaultsAndIsCreated needs the key to be absent at the
    // start.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()); }

  // Opens the scratch key and creates it when it is missing, so put() works right after a delete.
  // The caller must close the handle. Since values() goes through here too, calling it makes the
  // key exist.
  HKEY key() {
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &k, nullptr);
    return k;
  }
  // Stores the bytes exactly as given under any type, which lets a test pair a type with bytes
  // that do not fit it, such as REG_SZ where a number is expected.
  void put(const std::string& name, DWORD type, const std::string& bytes) {
    HKEY k = key();
    RegSetValueExA(k, name.c_str(), 0, type,
                   reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(k);
  }
  void putText(const std::string& name, const std::string& text) {
    // The size plus one takes in the terminating zero of c_str(), as REG_SZ data normally has:
    // "find" is stored as 5 bytes.
    put(name, REG_SZ, std::string(text.c_str(), text.size() + 1));
  }
  void putNumber(const std::string& name, DWORD n) {
    // Copies the four bytes of the parameter in memory order, low byte first on Windows.
    put(name, REG_DWORD, std::string(reinterpret_cast<char*>(&n), 4));
  }
  // Every value of the key: name -> (type, bytes).
  std::map<std::string, std::pair<DWORD, std::string>> values() {
    std::map<std::string, std::pair<DWORD, std::string>> all;
    HKEY k = key();
    for (DWORD i = 0;; ++i) {
      char name[256];
      // RegEnumValueA reads both sizes as buffer capacities and overwrites them with the lengths
      // found, so they must be set afresh for each value.
      DWORD name_size = sizeof(name);
      BYTE data[1024];
      DWORD data_size = sizeof(data);
      DWORD type;
      // Any result but success ends the loop, the normal one being that no value with index i is
      // left. Values must fit the buffers to be listed: 255 characters of name and 1024 bytes of
      // data.
      if (RegEnumValueA(k, i, name, &name_size, nullptr, &type, data,
                        &data_size) != ERROR_SUCCESS)
        break;
      // The length comes from data_size and not from a terminator, so zeros inside or at the end
      // of the data are kept for comparison.
      all[name] = {type, std::string(reinterpret_cast<char*>(data), data_size)};
    }
    RegCloseKey(k);
    return all;
  }
  // Opens without creating, unlike key(), so the question does not change the answer.
  bool keyExists() {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &k) !=
        ERROR_SUCCESS)
      return false;
    RegCloseKey(k);
    return true;
  }

  std::string path_;
};

TEST_F(RegistryStoreTest, MissingKeyGivesDefaultsAndIsCreated) {
  RegistrySettingsStore store(path_);
  ProxySettings settings;
  // A value other than the default shows that load() resets a field whose registry value is
  // missing instead of leaving it as it was.
  settings.item_command = "changed";
  settings.load(store);
  EXPECT_EQ(settings, ProxySettings());
  // This must be asked before values(), which would create the key itself and make the check pass
  // whatever the store did.
  EXPECT_TRUE(keyExists());
  EXPECT_TRUE(values().empty());
}

// Each row puts one raw value into an otherwise empty key, loads it and looks at the one field
// concerned. Rows that expect a default, such as "item" or 4000, show that the value was passed
// over.
TEST_F(RegistryStoreTest, LoadRules) {
  struct Case {
    const char* name;
    const char* value_name;
    DWORD type;
    std::string bytes;
    std::function<bool(const ProxySettings&)> check;
  };
  // Like putText(), it adds the terminator to the bytes: the 255-character text is 256 bytes long
  // and is kept, the 256-character one is 257 bytes long and is not.
  auto text = [](const std::string& t) {
    return std::string(t.c_str(), t.size() + 1);
  };
  auto dword = [](DWORD n) {
    return std::string(reinterpret_cast<char*>(&n), 4);
  };
  // Numbers traced: text "1" is the bytes 31 00, read as 0x31 = 49 = '1'. Text "4001" has 5 bytes
  // with its terminator, more than a number's 4, so the default 4000 stays. The number 0x00414243
  // lies in memory as 43 42 41 00, which reads as "CBA". Loading takes 70000 as it is; ranges are
  // judged by loadWithDefaultsForBadSettings, tested below.
  const Case cases[] = {
      {"255 characters are kept", "item command", REG_SZ,
       text(std::string(255, 'i')),
       [](auto& s) { return s.item_command == std::string(255, 'i'); }},
      {"256 characters keep the default", "item command", REG_SZ,
       text(std::string(256, 'i')),
       [](auto& s) { return s.item_command == "item"; }},
      {"an empty text is a value", "qeq command", REG_SZ, text(""),
       [](auto& s) { return s.qeq_command.empty(); }},
      {"a text ends at its first zero", "pops command", REG_SZ,
       std::string("who\0junk\0", 9),
       [](auto& s) { return s.pops_command == "who"; }},
      {"a text without terminator", "loads command", REG_BINARY, "lo",
       [](auto& s) { return s.loads_command == "lo"; }},
      {"host name is read", "host name", REG_SZ, text("mud.example"),
       [](auto& s) { return s.host_name == "mud.example"; }},
      {"listen address is read", "listen address", REG_SZ, text("0.0.0.0"),
       [](auto& s) { return s.listen_address == "0.0.0.0"; }},
      {"masslog 2 is on", "masslog", REG_DWORD, dword(2),
       [](auto& s) { return s.masslog; }},
      {"mxp 1 is on", "mxp", REG_DWORD, dword(1),
       [](auto& s) { return s.mxp; }},
      {"use clipboard 0 is off", "use clipboard", REG_DWORD, dword(0),
       [](auto& s) { return !s.use_clipboard; }},
      {"game compression 0 is off", "game compression", REG_DWORD, dword(0),
       [](auto& s) { return !s.game_compression; }},
      {"a port is taken unchanged", "service port", REG_DWORD, dword(70000),
       [](auto& s) { return s.service_port == 70000; }},
      {"host port", "host port", REG_DWORD, dword(23),
       [](auto& s) { return s.host_port == 23; }},
      // The type is not checked: a short text fills the low bytes.
      {"a 2-byte text where a number belongs", "host port", REG_SZ, text("1"),
       [](auto& s) { return s.host_port == '1'; }},
      {"a text of 5 bytes does not fit a number", "service port", REG_SZ,
       text("4001"), [](auto& s) { return s.service_port == 4000; }},
      {"a number where a text belongs", "detail command", REG_DWORD,
       dword(0x00414243), [](auto& s) { return s.detail_command == "CBA"; }},
  };
  for (const Case& c : cases) {
    // Clears the value of the row before, which could otherwise stay beside this one; put() then
    // creates the key again.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    put(c.value_name, c.type, c.bytes);
    RegistrySettingsStore store(path_);
    ProxySettings settings;
    settings.load(store);
    EXPECT_TRUE(c.check(settings)) << c.name;
  }
}

TEST_F(RegistryStoreTest, SaveWritesTheSavedValuesOnly) {
  putText("host name", "mud.example");
  putNumber("masslog", 1);
  RegistrySettingsStore store(path_);
  ProxySettings settings;
  settings.load(store);
  settings.service_port = 4123;
  settings.item_command = "find";
  settings.pops_command = "";
  settings.mxp = true;
  settings.use_clipboard = false;
  settings.keep_link = 120;
  settings.game_compression = false;
  // These three are changed in memory only. The comparison below shows that the host name in the
  // registry stays "mud.example" and that no value for the host port or the listen address
  // appears.
  settings.host_name = "elsewhere";
  settings.host_port = 1;
  settings.listen_address = "0.0.0.0";
  ASSERT_TRUE(settings.save(store).ok());

  auto all = values();
  auto dword = [](DWORD n) {
    return std::string(reinterpret_cast<char*>(&n), 4);
  };
  // Ten values come from the save and two from the test's own writes. Comparing the whole map also
  // catches a value too many. The explicit lengths are needed because a string built from a
  // literal alone would end before its first zero; the emptied pops command is thus one zero byte,
  // not a missing value.
  const std::map<std::string, std::pair<DWORD, std::string>> expected = {
      {"service port", {REG_DWORD, dword(4123)}},
      {"item command", {REG_SZ, std::string("find\0", 5)}},
      {"qeq command", {REG_SZ, std::string("qeq\0", 4)}},
      {"pops command", {REG_SZ, std::string("\0", 1)}},
      {"loads command", {REG_SZ, std::string("loads\0", 6)}},
      {"detail command", {REG_SZ, std::string("details\0", 8)}},
      {"mxp", {REG_DWORD, dword(1)}},
      {"use clipboard", {REG_DWORD, dword(0)}},
      {"keep link", {REG_DWORD, dword(120)}},
      {"game compression", {REG_DWORD, dword(0)}},
      // Untouched: set by hand, never written.
      {"host name", {REG_SZ, std::string("mud.example\0", 12)}},
      {"masslog", {REG_DWORD, dword(1)}},
  };
  EXPECT_EQ(all, expected);

  ProxySettings reloaded;
  reloaded.load(store);
  EXPECT_EQ(reloaded.service_port, 4123);
  EXPECT_EQ(reloaded.item_command, "find");
  EXPECT_EQ(reloaded.pops_command, "");
  EXPECT_TRUE(reloaded.mxp);
  EXPECT_FALSE(reloaded.use_clipboard);
  EXPECT_FALSE(reloaded.game_compression);
  EXPECT_EQ(reloaded.host_name, "mud.example");
}

// What the tray program does at start-up: the values it cannot use are
// told and their defaults used, the others kept.
TEST_F(RegistryStoreTest, BadValuesAreToldAndReplacedByDefaults) {
  // The complaints are expected in a different order from these writes: the host port, whose type
  // is wrong, comes before the service port, whose number is out of range.
  putNumber("service port", 70000);
  putText("host port", "4001");  // a text where a DWORD belongs
  putText("item command", "");
  // Two commands share a word. The one reported is pops, which goes back to its default, while qeq
  // keeps "find"; that is why qeq_command is the one field set in the expected settings.
  putText("qeq command", "find");
  putText("pops command", "find");
  putText("loads command", "who loads");
  putText("detail command", std::string(256, 'd'));  // too long: ignored
  RegistrySettingsStore store(path_);
  ProxySettings settings;
  std::vector<std::string> told;
  for (const SettingProblem& p :
       loadWithDefaultsForBadSettings(&settings, store))
    told.push_back(p.text());
  const std::string word =
      "; allowed: a word of 1 to 255 characters without blanks or control "
      "characters";
  EXPECT_EQ(told,
            (std::vector<std::string>{
                "host port = 4001: not stored as a number; allowed: 1 to 65535",
                "service port = 70000: out of range; allowed: 0 to 65535",
                "item command = \"\": empty" + word,
                "loads command = \"who loads\": holds a blank" + word,
                "pops command = find: the same as qeq command; allowed: a "
                "word that no other command uses"}));
  ProxySettings expected;
  expected.qeq_command = "find";
  EXPECT_EQ(settings, expected);
}

TEST_F(RegistryStoreTest, WritesOutsideABatchAreIgnored) {
  RegistrySettingsStore store(path_);
  store.writeText("item command", "x");
  store.writeNumber("mxp", 1);
  // Both writes above came before beginWrite(), so nothing may have reached the key.
  EXPECT_TRUE(values().empty());
  ASSERT_TRUE(store.beginWrite().ok());
  store.writeNumber("mxp", 1);
  EXPECT_TRUE(store.endWrite().ok());
  EXPECT_FALSE(store.endWrite().ok());  // no batch open
  store.writeNumber("use clipboard", 1);
  // Just "mxp" from the batch is there; the write after endWrite() was dropped like the two at the
  // start.
  EXPECT_EQ(values().size(), 1u);
}

}  // namespace
}  // namespace didedudu
