/*
 * Tests what the Settings dialog does with its fields, without opening a window.
 * SettingsFields::from copies the settings into fields, checkSettingsFields reads the typed number
 * texts into them and lists what breaks a rule, and applySettingsFields stores them and calls back
 * to restart the listener and to save. Checking and applying are separate steps: applying does not
 * repeat the word rules, so a caller has to check first. The Recorder notes the order of the
 * callbacks and the settings at the restart.
 */
#include "win32/settings_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace didedudu {
namespace {

// Records what OK did, and what the settings held when the listener was
// restarted.
struct Recorder {
  // Changed in place by apply(), so a second call with the same fields finds nothing left to
  // change.
  ProxySettings settings;
  std::vector<std::string> calls;
  // A copy taken inside the restart callback, since the settings themselves go on changing after
  // it.
  ProxySettings at_restart;
  Status save_result;  // what the save hands back

  // Whether OK changed anything.
  bool apply(const SettingsFields& fields) {
    // The result is an optional Status: empty when no field differed, otherwise holding what the
    // save returned. Having a value therefore means that something changed, not that the save
    // succeeded.
    return applySettingsFields(
               fields, &settings,
               [this] {
                 calls.push_back("restart");
                 at_restart = settings;
               },
               [this] {
                 calls.push_back("save");
                 return save_result;
               })
        .has_value();
  }
};

TEST(SettingsFieldsTest, ShowsTheSettings) {
  ProxySettings s;
  // Converted to 32 unsigned bits, -1 becomes 4294967296 - 1 = 4294967295.
  s.service_port = -1;  // shown as the unsigned number it is
  s.mxp = true;
  SettingsFields f = SettingsFields::from(s);
  EXPECT_EQ(f.service_port, 4294967295u);
  EXPECT_EQ(f.item_command, "item");
  EXPECT_EQ(f.detail_command, "details");
  EXPECT_TRUE(f.mxp);
  EXPECT_TRUE(f.use_clipboard);
}

// Each row edits fields taken from default settings and lists the callbacks expected in order. A
// changed service port is what brings a restart, and it comes before the save. The emptied word is
// stored here although checkSettingsFields refuses an empty one, because applying does not judge
// the words.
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
      {"game compression alone, for the next game connection",
       [](auto& f) { f.game_compression = false; },
       {"save"},
       [](auto& s) { return !s.game_compression; }},
      {"a new port restarts, then saves",
       [](auto& f) { f.service_port = 4100; },
       {"restart", "save"},
       [](auto& s) { return s.service_port == 4100; }},
      {"port 0 (any free port)",
       [](auto& f) { f.service_port = 0; },
       {"restart", "save"},
       [](auto& s) { return s.service_port == 0; }},
      {"every field",
       [](auto& f) {
         // Eight edits together still lead to one restart and one save.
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
    // The expected calls double as the expected result: an empty list means that nothing changed
    // and apply() must return false.
    EXPECT_EQ(r.apply(fields), !c.calls.empty()) << c.name;
    EXPECT_EQ(r.calls, c.calls) << c.name;
    EXPECT_TRUE(c.check(r.settings)) << c.name;
  }
}

// OK refuses what the settings' rules refuse, naming each field at fault;
// the text of the port field is read by the rules, not cut to 16 bits.
TEST(SettingsFieldsTest, OkRefusesWhatTheRulesRefuse) {
  struct Case {
    const char* name;
    // Kept apart from the fields because the check takes the port as typed and writes the number
    // into the fields itself.
    const char* port_text;
    std::function<void(SettingsFields&)> edit;
    std::vector<std::string> refused;  // the settings named, in order
    uint32_t port = 0;                 // read, when nothing is refused
  };
  // 70000 cut to 16 bits would be 70000 - 65536 = 4464, a valid port, so the text has to be judged
  // before any narrowing. Of two equal words the later field is named: pops, not qeq. Swapped
  // words pass because the new words are compared with each other and not with the old settings.
  const Case cases[] = {
      {"the settings as they are", "4000", [](auto&) {}, {}, 4000},
      {"port 0", "0", [](auto&) {}, {}, 0},
      {"port 65535 with blanks", " 65535 ", [](auto&) {}, {}, 65535},
      {"port 65536", "65536", [](auto&) {}, {"service port"}},
      {"port 70000 (not 4464)", "70000", [](auto&) {}, {"service port"}},
      {"a port that is not a number", "4000a", [](auto&) {}, {"service port"}},
      {"an empty port", "", [](auto&) {}, {"service port"}},
      {"a negative port", "-1", [](auto&) {}, {"service port"}},
      {"an emptied word",
       "4000",
       [](auto& f) { f.item_command.clear(); },
       {"item command"}},
      {"a word with a blank",
       "4000",
       [](auto& f) { f.detail_command = "de tails"; },
       {"detail command"}},
      {"a word of 256 characters",
       "4000",
       [](auto& f) { f.loads_command = std::string(256, 'l'); },
       {"loads command"}},
      {"a word that another has",
       "4000",
       [](auto& f) { f.pops_command = "qeq"; },
       {"pops command"}},
      {"two words swapped",
       "4000",
       [](auto& f) { std::swap(f.pops_command, f.loads_command); },
       {},
       4000},
      {"keep link of a day",
       "4000",
       [](auto& f) { f.keep_link = 86400; },
       {},
       4000},
      {"a bad port and a bad word",
       "x",
       [](auto& f) { f.qeq_command = " "; },
       {"service port", "qeq command"}},
  };
  for (const Case& c : cases) {
    SettingsFields fields = SettingsFields::from(ProxySettings());
    // Differs from each port expected below. The default is 4000, so without this the rows with
    // "4000" would pass even if the text were never read.
    fields.service_port = 12345;
    c.edit(fields);
    std::vector<std::string> refused;
    for (const SettingProblem& p : checkSettingsFields(c.port_text, &fields))
      refused.push_back(p.setting);
    EXPECT_EQ(refused, c.refused) << c.name;
    if (c.refused.empty()) {
      EXPECT_EQ(fields.service_port, c.port) << c.name;
    }
  }
}

// The keep link field by the setting's rule: 0 to 86400 seconds.
TEST(SettingsFieldsTest, KeepLinkField) {
  // In the refused rows the seconds are a filler and are not compared. The upper limit is one day:
  // 24 * 3600 = 86400, so 86401 is the first number refused. Blanks around a number are allowed,
  // an empty text is not.
  const struct {
    const char* text;
    bool refused;
    uint32_t seconds;
  } cases[] = {{"0", false, 0},    {" 60 ", false, 60}, {"86400", false, 86400},
               {"86401", true, 0}, {"-1", true, 0},     {"soon", true, 0},
               {"", true, 0}};
  for (const auto& c : cases) {
    SettingsFields fields = SettingsFields::from(ProxySettings());
    std::vector<std::string> refused;
    // The two last arguments are optional texts, the game port and then the keep link time. With
    // nullopt for the game port no complaint about it is expected, so "keep link" is the only name
    // that can be listed.
    for (const SettingProblem& p : checkSettingsFields(
             "4000", &fields, std::nullopt, std::string_view(c.text)))
      refused.push_back(p.setting);
    EXPECT_EQ(refused, c.refused ? std::vector<std::string>{"keep link"}
                                 : std::vector<std::string>{})
        << c.text;
    if (!c.refused) {
      EXPECT_EQ(fields.keep_link, c.seconds) << c.text;
    }
  }
  Recorder r;
  SettingsFields fields = SettingsFields::from(r.settings);
  fields.keep_link = 90;
  EXPECT_TRUE(r.apply(fields));
  EXPECT_EQ(r.settings.keep_link, 90);
  // The keep link time does not concern the listener, so there is a save and no restart.
  EXPECT_EQ(r.calls, std::vector<std::string>{"save"});
}

// The game server's fields: a host name and a port from 1 on.
TEST(SettingsFieldsTest, OkChecksTheGameServer) {
  struct Case {
    const char* name;
    const char* host;
    const char* host_port_text;
    std::vector<std::string> refused;
  };
  // Unlike the service port, where 0 asks for any free port, the game port must name a real one,
  // so 0 is refused. An address with colons counts as a host name.
  const Case cases[] = {
      {"a name and a port", "game.example.org", "4443", {}},
      {"an IPv6 address", "::1", "23", {}},
      {"an empty name", "", "4000", {"host name"}},
      {"a name with a blank", "game example", "4000", {"host name"}},
      {"port 0", "game.example.org", "0", {"host port"}},
      {"port 65536", "game.example.org", "65536", {"host port"}},
      {"no port", "game.example.org", "", {"host port"}},
  };
  for (const Case& c : cases) {
    SettingsFields fields = SettingsFields::from(ProxySettings());
    // The name is checked from the fields, while the port goes in as text, so each row fills both
    // places.
    fields.host_name = c.host;
    std::vector<std::string> refused;
    for (const SettingProblem& p : checkSettingsFields(
             "4000", &fields, std::string_view(c.host_port_text)))
      refused.push_back(p.setting);
    EXPECT_EQ(refused, c.refused) << c.name;
  }
  // OK stores them for the next game connection.
  ProxySettings settings;
  SettingsFields fields = SettingsFields::from(settings);
  fields.host_name = "game.example.org";
  fields.host_port = 4443;
  fields.tls = true;
  // Null callbacks are accepted here, where the service port is unchanged. The check asks whether
  // the optional holds a Status, that is, whether anything changed.
  EXPECT_TRUE(applySettingsFields(fields, &settings, nullptr, nullptr));
  // The first call made the settings equal to the fields, so the same fields now count as no
  // change and nothing is returned.
  EXPECT_TRUE(applySettingsFields(fields, &settings, nullptr, nullptr) ==
              std::nullopt);
  EXPECT_EQ(settings.host_name, "game.example.org");
  EXPECT_EQ(settings.host_port, 4443);
  EXPECT_TRUE(settings.tls);
}

// The restart must see the new port but still the old words and switches. The copy taken at that
// moment shows port 4100 beside "item" and mxp off; after the call the settings hold "find".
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

// A save that fails is handed back for the dialog to show; what OK applied
// stays in force.
TEST(SettingsFieldsTest, OkHandsBackAFailedSave) {
  ProxySettings settings;
  SettingsFields fields = SettingsFields::from(settings);
  fields.item_command = "find";
  const Status full(Status::Code::kIoError, "the registry is full");
  // No restart callback is needed, as the port stays the same. The save returns the failure, which
  // must come back unchanged, while "find" stays in the settings although it was not saved.
  const std::optional<Status> saved =
      applySettingsFields(fields, &settings, nullptr, [&] { return full; });
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->message(), "the registry is full");
  EXPECT_EQ(settings.item_command, "find");
  EXPECT_NE(saveFailureText(*saved).find("the registry is full"),
            std::string::npos);
}

// The refusal names the fields by the dialog's labels; a setting the
// dialog does not show keeps its own name.
TEST(SettingsFieldsTest, ProblemsNameTheDialogsFields) {
  // Maps a setting's key to its label in the dialog; an empty result means that the dialog has no
  // such field, and the key itself is then shown.
  const auto label = [](std::string_view setting) -> std::string {
    if (setting == kHostPortKey) return "Game port";
    if (setting == kQeqCommandKey) return "Query eq command";
    if (setting == kPopsCommandKey) return "Pops command";
    if (setting == kItemCommandKey) return "Item command";
    return "";
  };
  struct Case {
    const char* name;
    SettingProblem problem;
    const char* shown;
  };
  // Names are replaced in two places: at the start and inside the fault, where "the same as qeq
  // command" becomes "the same as Query eq command". The value is what the user typed, so "qeq
  // command" inside it stays even though it matches a key.
  const Case cases[] = {
      {"the field's own name",
       {kHostPortKey, "0", "out of range", "1 to 65535"},
       "Game port = 0: out of range; allowed: 1 to 65535"},
      {"another field named in the fault",
       {kPopsCommandKey, "qeq", "the same as qeq command", "a word"},
       "Pops command = qeq: the same as Query eq command; allowed: a word"},
      {"a setting the dialog does not show",
       {kListenAddressKey, "x", "not an address", "an address"},
       "listen address = x: not an address; allowed: an address"},
      {"the value is never renamed",
       {kItemCommandKey, "\"qeq command\"", "holds a blank", "a word"},
       "Item command = \"qeq command\": holds a blank; allowed: a word"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dialogProblemText(c.problem, label), c.shown) << c.name;
}

// Words are compared exactly: "item" to "Item" is a change, and so is "Item" to "Item " with its
// blank, which is stored untrimmed. The third call repeats the second and so changes nothing.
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
