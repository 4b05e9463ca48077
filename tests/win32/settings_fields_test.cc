#include "win32/settings_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace didedudu {
namespace {

// Records what OK did, and what the settings held when the listener was
// restarted.
struct Recorder {
  ProxySettings settings;
  std::vector<std::string> calls;
  ProxySettings at_restart;

  bool apply(const SettingsFields& fields) {
    return applySettingsFields(
        fields, &settings,
        [this] {
          calls.push_back("restart");
          at_restart = settings;
        },
        [this] { calls.push_back("save"); });
  }
};

TEST(SettingsFieldsTest, ShowsTheSettings) {
  ProxySettings s;
  s.service_port = -1;  // shown as the unsigned number it is
  s.mxp = true;
  SettingsFields f = SettingsFields::from(s);
  EXPECT_EQ(f.service_port, 4294967295u);
  EXPECT_EQ(f.item_command, "item");
  EXPECT_EQ(f.detail_command, "details");
  EXPECT_TRUE(f.mxp);
  EXPECT_TRUE(f.use_clipboard);
}

TEST(SettingsFieldsTest, OkApplies) {
  struct Case {
    const char* name;
    std::function<void(SettingsFields&)> edit;
    std::vector<std::string> calls;
    std::function<bool(const ProxySettings&)> check;
  };
  const Case cases[] = {
      {"no change stores and saves nothing",
       [](auto&) {},
       {},
       [](auto& s) { return s == ProxySettings(); }},
      {"a word alone: saved, the listener stays",
       [](auto& f) { f.qeq_command = "Qeq"; },
       {"save"},
       [](auto& s) { return s.qeq_command == "Qeq"; }},
      {"an emptied word is stored empty",
       [](auto& f) { f.loads_command.clear(); },
       {"save"},
       [](auto& s) { return s.loads_command.empty(); }},
      {"mxp alone",
       [](auto& f) { f.mxp = true; },
       {"save"},
       [](auto& s) { return s.mxp; }},
      {"use clipboard alone",
       [](auto& f) { f.use_clipboard = false; },
       {"save"},
       [](auto& s) { return !s.use_clipboard; }},
      {"a new port restarts, then saves",
       [](auto& f) { f.service_port = 4100; },
       {"restart", "save"},
       [](auto& s) { return s.service_port == 4100; }},
      {"port 0 (a field that is not a number)",
       [](auto& f) { f.service_port = 0; },
       {"restart", "save"},
       [](auto& s) { return s.service_port == 0; }},
      {"every field",
       [](auto& f) {
         f.service_port = 5000;
         f.item_command = "i";
         f.qeq_command = "q";
         f.pops_command = "p";
         f.loads_command = "l";
         f.detail_command = "d";
         f.mxp = true;
         f.use_clipboard = false;
       },
       {"restart", "save"},
       [](auto& s) {
         return s.service_port == 5000 && s.item_command == "i" &&
                s.qeq_command == "q" && s.pops_command == "p" &&
                s.loads_command == "l" && s.detail_command == "d" && s.mxp &&
                !s.use_clipboard;
       }},
  };
  for (const Case& c : cases) {
    Recorder r;
    SettingsFields fields = SettingsFields::from(r.settings);
    c.edit(fields);
    EXPECT_EQ(r.apply(fields), !c.calls.empty()) << c.name;
    EXPECT_EQ(r.calls, c.calls) << c.name;
    EXPECT_TRUE(c.check(r.settings)) << c.name;
  }
}

TEST(SettingsFieldsTest, TheListenerMovesBeforeTheOtherFieldsAreStored) {
  Recorder r;
  SettingsFields fields = SettingsFields::from(r.settings);
  fields.service_port = 4100;
  fields.item_command = "find";
  fields.mxp = true;
  r.apply(fields);
  EXPECT_EQ(r.at_restart.service_port, 4100);
  EXPECT_EQ(r.at_restart.item_command, "item");
  EXPECT_FALSE(r.at_restart.mxp);
  EXPECT_EQ(r.settings.item_command, "find");
}

TEST(SettingsFieldsTest, CaseAndBlanksCount) {
  Recorder r;
  SettingsFields fields = SettingsFields::from(r.settings);
  fields.item_command = "Item";
  EXPECT_TRUE(r.apply(fields));
  fields.item_command = "Item ";
  EXPECT_TRUE(r.apply(fields));
  EXPECT_EQ(r.settings.item_command, "Item ");
  EXPECT_FALSE(r.apply(fields));
}

}  // namespace
}  // namespace didedudu
