/*
 * Checks what is told about an unknown setting name and which names count as known.
 * unknownSettingText is compared as a whole line, with or without a suggestion. isKnownSettingName
 * is tried on the names that ProxySettings::load asks a store for, so the known names cannot fall
 * behind the loader.
 */
#include "settings/setting_names.h"

#include <gtest/gtest.h>

#include "settings/memory_settings_store.h"
#include "settings/proxy_settings.h"

namespace didedudu {
namespace {

TEST(SettingNamesTest, UnknownNamesAreToldWithTheClosestKnownOne) {
  struct Case {
    const char* name;
    const char* typed;
    const char* text;
  };
  // How far a suggestion may reach depends on the length of the name: "keep lnik" has two letters
  // out of place and still finds "keep link", while "mpx" is just as far from "mxp" and finds
  // nothing.
  const Case cases[] = {
      {"blank left out", "hostname",
       R"(unknown setting "hostname" (did you mean "host name"?))"},
      {"case and underscore", "Host_Port",
       R"(unknown setting "Host_Port" (did you mean "host port"?))"},
      {"a letter missing", "conect timeout",
       R"(unknown setting "conect timeout" (did you mean "connect timeout"?))"},
      {"two letters swapped", "keep lnik",
       R"(unknown setting "keep lnik" (did you mean "keep link"?))"},
      {"a short name takes one letter only", "mpx", R"(unknown setting "mpx")"},
      {"a short name one letter off", "mxpp",
       R"(unknown setting "mxpp" (did you mean "mxp"?))"},
      {"nothing close", "colour", R"(unknown setting "colour")"},
      {"a certificate line misspelt", "tls fingerprnt g:1",
       R"(unknown setting "tls fingerprnt g:1" (did you mean "tls fingerprint HOST:PORT"?))"},
      {"a control byte is shown", "a\x01", R"(unknown setting "a\x01")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unknownSettingText(c.typed), c.text) << c.name;
}

TEST(SettingNamesTest, EveryNameTheLoaderReadsIsKnown) {
  // A store that records the names asked for: every one must be known, or
  // a correct settings file would be warned about.
  class Recording : public MemorySettingsStore {
   public:
    std::optional<std::string> readText(std::string_view name) override {
      asked.emplace_back(name);
      return MemorySettingsStore::readText(name);
    }
    std::optional<uint32_t> readNumber(std::string_view name) override {
      asked.emplace_back(name);
      return MemorySettingsStore::readNumber(name);
    }
    std::vector<std::string> asked;
  } store;
  ProxySettings settings;
  settings.load(store);
  // Without this, the loop below would pass with nothing checked if load asked for no names.
  ASSERT_FALSE(store.asked.empty());
  for (const std::string& name : store.asked)
    EXPECT_TRUE(isKnownSettingName(name)) << name;
  // The fingerprint name needs a host and port behind it, and letter case counts for a known name.
  EXPECT_TRUE(isKnownSettingName("tls fingerprint game.example:4000"));
  EXPECT_FALSE(isKnownSettingName("tls fingerprint "));
  EXPECT_FALSE(isKnownSettingName("Host name"));
}

}  // namespace
}  // namespace didedudu
