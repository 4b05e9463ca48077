/*
 * Checks how ProxySettings moves to and from a settings store, with a MemorySettingsStore held in
 * memory. Some tests put raw values into the store's `values` map, call load and look at the
 * fields; others fill the fields, call save or saveWithGameServer and look at the map. load also
 * returns the problems it met, which are compared as text. The round trips load a second
 * ProxySettings from the same store, so a key written under one name and read under another would
 * show.
 */
#include "settings/proxy_settings.h"

#include <gtest/gtest.h>

#include "settings/memory_settings_store.h"

namespace didedudu {
namespace {

TEST(ProxySettingsTest, EmptyStoreGivesTheDefaults) {
  MemorySettingsStore store;
  ProxySettings settings;
  // Not the default, so the comparison below proves that load writes the default over a field
  // whose key is missing instead of leaving the field as it was.
  settings.host_port = 1;
  settings.load(store);
  EXPECT_EQ(settings, ProxySettings());
  EXPECT_EQ(settings.service_port, 4000);
  EXPECT_EQ(settings.qeq_command, "qeq");
  EXPECT_EQ(settings.detail_command, "details");
  EXPECT_TRUE(settings.use_clipboard);
  EXPECT_FALSE(settings.mxp);
  EXPECT_EQ(settings.listen_address, "127.0.0.1");
  EXPECT_TRUE(settings.game_compression);
}

TEST(ProxySettingsTest, LoadRules) {
  struct Case {
    const char* name;
    std::string key;
    MemorySettingsStore::Value value;
    std::function<bool(const ProxySettings&)> check;
  };
  // Each case stores one value under one key. A text that is too long is dropped whole, not cut.
  // The length 8 given with "who\0junk" keeps the zero byte and what follows it in the stored
  // value; without it the literal would end at "who" and the case would prove nothing.
  const Case cases[] = {
      {"255 bytes is kept", kItemCommandKey, std::string(255, 'i'),
       [](auto& s) { return s.item_command == std::string(255, 'i'); }},
      {"256 bytes keeps the default", kItemCommandKey, std::string(256, 'i'),
       [](auto& s) { return s.item_command == "item"; }},
      {"text ends at its first zero byte", kPopsCommandKey,
       std::string("who\0junk", 8),
       [](auto& s) { return s.pops_command == "who"; }},
      {"empty text is a value", kQeqCommandKey, std::string(),
       [](auto& s) { return s.qeq_command.empty(); }},
      {"blanks kept", kLoadsCommandKey, std::string(" l "),
       [](auto& s) { return s.loads_command == " l "; }},
      {"masslog 2 is on", kMasslogKey, uint32_t{2},
       [](auto& s) { return s.masslog; }},
      {"use clipboard 0 is off", kUseClipboardKey, uint32_t{0},
       [](auto& s) { return !s.use_clipboard; }},
      {"game compression 0 is off", kGameCompressionKey, uint32_t{0},
       [](auto& s) { return !s.game_compression; }},
      {"port taken unchanged", kServicePortKey, uint32_t{70000},
       [](auto& s) { return s.service_port == 70000; }},
      {"text where a number belongs keeps the default", kHostPortKey,
       std::string("4001"), [](auto& s) { return s.host_port == 4000; }},
      {"listen address", kListenAddressKey, std::string("0.0.0.0"),
       [](auto& s) { return s.listen_address == "0.0.0.0"; }},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    store.values[c.key] = c.value;
    ProxySettings settings;
    settings.load(store);
    EXPECT_TRUE(c.check(settings)) << c.name;
  }
}

// Values the store holds but load cannot take are told, and keep their
// default; values it can take are told by checkSettings, not here.
TEST(ProxySettingsTest, LoadTellsTheValuesItCannotTake) {
  // An empty `key` means that nothing is stored; empty `problems` mean that load must stay silent.
  struct Case {
    const char* name;
    std::string key;
    MemorySettingsStore::Value value;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"a missing value is no problem", "", uint32_t{0}, {}},
      {"256 bytes",
       kHostNameKey,
       std::string(256, 'h'),
       {"host name = " + std::string(64, 'h') +
        "...: longer than 255 characters; allowed: at most 255 characters"}},
      {"a text where a port belongs",
       kServicePortKey,
       std::string("4001x"),
       {"service port = 4001x: not a whole number; allowed: 0 to 65535"}},
      {"a text where a flag belongs",
       kMxpKey,
       std::string("on"),
       {"mxp = on: not a whole number; allowed: 0 (off) or 1 (on)"}},
      {"a port out of range is read, and left to checkSettings",
       kServicePortKey,
       uint32_t{70000},
       {}},
      {"a number where a text belongs reads as missing",
       kItemCommandKey,
       uint32_t{7},
       {}},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    if (!c.key.empty()) store.values[c.key] = c.value;
    ProxySettings settings;
    std::vector<std::string> problems;
    for (const SettingProblem& p : settings.load(store))
      problems.push_back(p.text());
    EXPECT_EQ(problems, c.problems) << c.name;
    // Only a told value must end at its default. The port 70000 is read without a problem, so that
    // case leaves settings that differ from the defaults.
    if (!c.problems.empty()) {
      ProxySettings defaults;
      EXPECT_EQ(settings, defaults) << c.name;
    }
  }
}

// The tray program's Settings dialog edits the game server too.
TEST(ProxySettingsTest, SaveWithGameServerAddsHostNamePortAndTls) {
  MemorySettingsStore store;
  ProxySettings settings;
  settings.host_name = "game.example.org";
  settings.host_port = 4443;
  settings.tls = true;
  ASSERT_TRUE(settings.saveWithGameServer(store).ok());
  // The ten names that save writes, listed in the next test, plus the three of the game server.
  EXPECT_EQ(store.values.size(), 13u);
  ProxySettings reloaded;
  reloaded.load(store);
  EXPECT_EQ(reloaded, settings);
}

TEST(ProxySettingsTest, SaveWritesTheSavedSettingsOnly) {
  MemorySettingsStore store;
  ProxySettings settings;
  // The host name and masslog are changed here but must not reach the store: the list of names
  // below holds neither.
  settings.host_name = "hand.set";
  settings.masslog = true;
  settings.mxp = true;
  settings.game_compression = false;
  settings.item_command = "";
  ASSERT_TRUE(settings.save(store).ok());
  std::vector<std::string> names;
  for (auto& [name, value] : store.values) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "detail command", "game compression", "item command",
                       "keep link", "loads command", "mxp", "pops command",
                       "qeq command", "service port", "use clipboard"}));
  ProxySettings reloaded;
  reloaded.load(store);
  // An empty word is written as an empty value. Were it left out, the reload would bring back the
  // default "item".
  EXPECT_EQ(reloaded.item_command, "");
  EXPECT_TRUE(reloaded.mxp);
  EXPECT_FALSE(reloaded.game_compression);
  EXPECT_EQ(reloaded.host_name, "") << "no game server by default";

  // When the store refuses writing, save must fail and leave nothing behind, not even its first
  // key.
  MemorySettingsStore locked;
  locked.writable = false;
  EXPECT_FALSE(settings.save(locked).ok());
  EXPECT_TRUE(locked.values.empty());

  // With `keeps` off, save must report failure too; what is left in `values` is not looked at
  // here.
  MemorySettingsStore failing;
  failing.keeps = false;
  EXPECT_FALSE(settings.save(failing).ok());
}

}  // namespace
}  // namespace didedudu
