/*
 * Pins down which setting values are allowed and the exact text told for the others. checkSettings
 * lists the problems of a ProxySettings, useDefaultsForBadSettings also puts defaults back, and
 * loadWithDefaultsForBadSettings does that after a load, with the load's problems first.
 * parsePortText and unreadableNumberProblem deal with numbers that arrive as text, and
 * checkKeepLinkListen with a rule that spans two settings. Problems are compared through
 * SettingProblem::text(), so their order and wording both count.
 */
#include "settings/settings_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/memory_settings_store.h"

namespace didedudu {
namespace {

// Keeps the order of the problems, so one comparison of the result covers their number, order and
// wording.
std::vector<std::string> texts(const std::vector<SettingProblem>& problems) {
  std::vector<std::string> out;
  for (const SettingProblem& p : problems) out.push_back(p.text());
  return out;
}

// The rule told for a word that is bad by itself: empty, too long, or with a blank or control
// character. A word that equals another command's is told a different rule, so those cases spell
// theirs out.
constexpr char kWordRule[] =
    "allowed: a word of 1 to 255 characters without blanks or control "
    "characters";

TEST(SettingsCheckTest, Rules) {
  // `edit` changes settings that start at their defaults; `problems` is what checkSettings must
  // then tell, in order, and is empty where the change is allowed.
  struct Case {
    const char* name;
    std::function<void(ProxySettings&)> edit;
    std::vector<std::string> problems;
  };
  const std::string word = std::string("; ") + kWordRule;
  // Numbers are held signed but told as unsigned 32-bit values: -1 is shown as 4294967295, and
  // 3000000000 is held as 3000000000 - 4294967296 = -1294967296 and shown as 3000000000 again. The
  // 4464 in a case name is what 16 bits keep of 70000: 70000 - 65536. When two words are alike,
  // the one that differs from its default is at fault; when both do, it is the later one.
  const Case cases[] = {
      {"the defaults", [](auto&) {}, {}},
      {"service port 0 (any free port)",
       [](auto& s) { s.service_port = 0; },
       {}},
      {"service port 65535", [](auto& s) { s.service_port = 65535; }, {}},
      {"service port 65536",
       [](auto& s) { s.service_port = 65536; },
       {"service port = 65536: out of range; allowed: 0 to 65535"}},
      {"service port 70000 (would listen on 4464)",
       [](auto& s) { s.service_port = 70000; },
       {"service port = 70000: out of range; allowed: 0 to 65535"}},
      {"a port is shown as the DWORD it was stored as",
       [](auto& s) { s.service_port = -1; },
       {"service port = 4294967295: out of range; allowed: 0 to 65535"}},
      {"host port 1", [](auto& s) { s.host_port = 1; }, {}},
      {"host port 0",
       [](auto& s) { s.host_port = 0; },
       {"host port = 0: out of range; allowed: 1 to 65535"}},
      {"host port 70000",
       [](auto& s) { s.host_port = 70000; },
       {"host port = 70000: out of range; allowed: 1 to 65535"}},
      {"keep link 86400 (a day)", [](auto& s) { s.keep_link = 86400; }, {}},
      {"connect timeout 1 and 600",
       [](auto& s) { s.connect_timeout = 600; },
       {}},
      {"connect timeout 0",
       [](auto& s) { s.connect_timeout = 0; },
       {"connect timeout = 0: out of range; allowed: 1 to 600 seconds"}},
      {"connect timeout 3000000000 (once wrapped to a second)",
       [](auto& s) { s.connect_timeout = static_cast<int32_t>(3000000000u); },
       {"connect timeout = 3000000000: out of range; allowed: 1 to 600 "
        "seconds"}},
      {"keep link 86401",
       [](auto& s) { s.keep_link = 86401; },
       {"keep link = 86401: out of range; allowed: 0 to 86400 seconds (0: "
        "off)"}},
      {"keep link below 0, as stored",
       [](auto& s) { s.keep_link = -1; },
       {"keep link = 4294967295: out of range; allowed: 0 to 86400 seconds "
        "(0: off)"}},
      {"an empty word",
       [](auto& s) { s.item_command = ""; },
       {"item command = \"\": empty" + word}},
      {"a word with a blank",
       [](auto& s) { s.qeq_command = "q q"; },
       {"qeq command = \"q q\": holds a blank" + word}},
      {"a word with a tab",
       [](auto& s) { s.pops_command = "p\tp"; },
       {"pops command = \"p\\x09p\": holds a blank" + word}},
      {"a word with ESC",
       [](auto& s) { s.loads_command = "\x1b[1z"; },
       {"loads command = \"\\x1b[1z\": holds a control character" + word}},
      {"255 bytes",
       [](auto& s) { s.detail_command = std::string(255, 'd'); },
       {}},
      {"256 bytes (the dialog takes 511)",
       [](auto& s) { s.detail_command = std::string(256, 'd'); },
       {"detail command = " + std::string(64, 'd') +
        "...: longer than 255 characters" + word}},
      {"bytes of the ANSI code page are letters",
       [](auto& s) {
         // The literal is split because a hex escape takes every hex digit that follows, and "e"
         // is one: unsplit, "\xe9e" would be read as one number too large for a char.
         s.item_command =
             "\xe9p\xe9"
             "e";
       },
       {}},
      {"letter case makes words differ",
       [](auto& s) { s.item_command = "Qeq"; },
       {}},
      {"two words swapped",
       [](auto& s) { std::swap(s.item_command, s.qeq_command); },
       {}},
      {"a word set to another's default: the one set is at fault",
       [](auto& s) { s.item_command = "qeq"; },
       {"item command = qeq: the same as qeq command; allowed: a word that "
        "no other command uses"}},
      {"the later word set to an earlier default",
       [](auto& s) { s.detail_command = "item"; },
       {"detail command = item: the same as item command; allowed: a word "
        "that no other command uses"}},
      {"two words set alike: the later one",
       [](auto& s) { s.pops_command = s.loads_command = "who"; },
       {"loads command = who: the same as pops command; allowed: a word "
        "that no other command uses"}},
      {"three alike: each later one once",
       [](auto& s) { s.item_command = s.qeq_command = s.loads_command = "x"; },
       {"qeq command = x: the same as item command; allowed: a word that no "
        "other command uses",
        "loads command = x: the same as item command; allowed: a word that "
        "no other command uses"}},
      {"two empty words are two empty words",
       [](auto& s) { s.item_command = s.qeq_command = ""; },
       {"item command = \"\": empty" + word,
        "qeq command = \"\": empty" + word}},
      {"ports before words",
       [](auto& s) {
         // Broken in the reverse of the order in which they are told, so the case shows that the
         // order of the problems is the checker's own.
         s.loads_command = " ";
         s.host_port = 0;
         s.service_port = 65536;
       },
       {"service port = 65536: out of range; allowed: 0 to 65535",
        "host port = 0: out of range; allowed: 1 to 65535",
        "loads command = \" \": holds a blank" + word}},
  };
  for (const Case& c : cases) {
    // New settings for each case: the rule about equal words compares with the words left
    // untouched, so setting item command to "qeq" is a clash only because qeq command still has
    // its default.
    ProxySettings settings;
    c.edit(settings);
    EXPECT_EQ(texts(checkSettings(settings)), c.problems) << c.name;
  }
}

// Keep link only with a listen address that nobody else can reach.
TEST(SettingsCheckTest, KeepLinkNeedsLoopback) {
  const struct {
    const char* address;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},    {"127.1.2.3", true}, {"::1", true},
      {"[::1]", true},        {"localhost", true}, {"LocalHost", true},
      {"0.0.0.0", false},     {"::", false},       {"192.168.1.2", false},
      {"128.0.0.1", false},   {"127.0.0", false},  {"127.0.0.1.5", false},
      {"127.0.0.256", false}, {"", false},         {"myhost", false},
  };
  for (const auto& c : cases) {
    ProxySettings settings;
    settings.listen_address = c.address;
    EXPECT_EQ(isLoopbackListenAddress(c.address), c.loopback) << c.address;
    EXPECT_FALSE(checkKeepLinkListen(settings)) << "keep link off";
    settings.keep_link = 30;
    // The result is optional and holds a problem exactly when the address is not loopback.
    EXPECT_EQ(checkKeepLinkListen(settings).has_value(), !c.loopback)
        << c.address;
  }
  ProxySettings open;
  open.keep_link = 30;
  open.listen_address = "0.0.0.0";
  EXPECT_EQ(checkKeepLinkListen(open)->text(),
            "keep link = 30: not allowed with listen address = 0.0.0.0, which "
            "is not loopback: whoever connects would take over the "
            "character; allowed: 0, or a listen address of 127.0.0.0/8 or "
            "::1");
}

TEST(SettingsCheckTest, PortText) {
  struct Case {
    const char* setting;
    const char* text;
    // Empty where the text must be refused.
    std::optional<int32_t> port;
    // Null where the text is a good port.
    const char* problem;
  };
  // Blanks around the number and a leading plus are taken, a blank inside is not. Size must not
  // confuse the parser: 4294967296 is 2^32 and would wrap to the allowed port 0 in 32 bits, and
  // the 23 digits fit no 64-bit integer, yet both are told as out of range with all their digits.
  // The lowest port depends on the setting: 0 is good for the service port but not for the host
  // port.
  const Case cases[] = {
      {kServicePortKey, "4001", 4001, nullptr},
      {kServicePortKey, "0", 0, nullptr},
      {kServicePortKey, " 65535\t", 65535, nullptr},
      {kServicePortKey, "+4001", 4001, nullptr},
      {kServicePortKey, "65536", std::nullopt,
       "service port = 65536: out of range; allowed: 0 to 65535"},
      {kServicePortKey, "-1", std::nullopt,
       "service port = -1: out of range; allowed: 0 to 65535"},
      {kServicePortKey, "4294967296", std::nullopt,
       "service port = 4294967296: out of range; allowed: 0 to 65535"},
      {kServicePortKey, "99999999999999999999999", std::nullopt,
       "service port = 99999999999999999999999: out of range; allowed: 0 to "
       "65535"},
      {kServicePortKey, "", std::nullopt,
       "service port = \"\": not a whole number; allowed: 0 to 65535"},
      {kServicePortKey, "40 01", std::nullopt,
       "service port = \"40 01\": not a whole number; allowed: 0 to 65535"},
      {kServicePortKey, "0x10", std::nullopt,
       "service port = 0x10: not a whole number; allowed: 0 to 65535"},
      {kServicePortKey, "-", std::nullopt,
       "service port = -: not a whole number; allowed: 0 to 65535"},
      {kHostPortKey, "1", 1, nullptr},
      {kHostPortKey, "0", std::nullopt,
       "host port = 0: out of range; allowed: 1 to 65535"},
  };
  for (const Case& c : cases) {
    SettingProblem problem;
    std::optional<int32_t> port = parsePortText(c.setting, c.text, &problem);
    EXPECT_EQ(port, c.port) << c.setting << " [" << c.text << "]";
    // On success nothing is asked about what parsePortText leaves in `problem`.
    if (c.problem != nullptr) {
      EXPECT_EQ(problem.text(), c.problem)
          << c.setting << " [" << c.text << "]";
    }
  }
}

TEST(SettingsCheckTest, UnreadableNumbers) {
  struct Case {
    const char* setting;
    const char* text;
    const char* problem;
  };
  // Texts found where a stored number belongs, with three different faults. "yes" is no number; -1
  // and 4294967296 lie just outside an unsigned 32-bit value, and 70000 outside the port range;
  // 4001 would be a good port, so what is told is that it was not stored as a number.
  const Case cases[] = {
      {kMxpKey, "yes",
       "mxp = yes: not a whole number; allowed: 0 (off) or 1 (on)"},
      {kMasslogKey, "-1",
       "masslog = -1: out of range; allowed: 0 (off) or 1 (on)"},
      {kUseClipboardKey, "4294967296",
       "use clipboard = 4294967296: out of range; allowed: 0 (off) or 1 (on)"},
      {kHostPortKey, "4001",
       "host port = 4001: not stored as a number; allowed: 1 to 65535"},
      {kServicePortKey, "70000",
       "service port = 70000: out of range; allowed: 0 to 65535"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unreadableNumberProblem(c.setting, c.text).text(), c.problem)
        << c.setting << " [" << c.text << "]";
}

TEST(SettingsCheckTest, ShownValues) {
  // Each pair is a raw value and how it is shown. A plain word stands bare; an empty value or one
  // with a blank, quote, backslash or control byte is put in quotes, with control bytes written as
  // two hex digits. 65 letters are cut to 64 and three dots, while a value of 64 needs no cut. The
  // length 5 keeps the zero byte inside the value.
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"item", "item"},
      {"a b", "\"a b\""},
      {" lead", "\" lead\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {std::string("nul\0x", 5), "\"nul\\x00x\""},
      {"\x7f", "\"\\x7f\""},
      {std::string(65, 'w'), std::string(64, 'w') + "..."},
  };
  for (const auto& [value, shown] : cases)
    EXPECT_EQ(showSettingValue(value), shown) << "[" << value << "]";
}

TEST(SettingsCheckTest, DefaultsReplaceOnlyWhatIsAtFault) {
  ProxySettings settings;
  // Two bad values among three good ones that differ from their defaults. Resetting the whole
  // object would lose the good ones and fail the comparison with `expected` below.
  settings.service_port = 70000;
  settings.host_port = 4100;
  settings.item_command = "find";
  settings.qeq_command = "";
  settings.mxp = true;
  std::vector<SettingProblem> problems = useDefaultsForBadSettings(&settings);
  ASSERT_EQ(problems.size(), 2u);
  // The order is that of the check, ports before words.
  EXPECT_EQ(problems[0].setting, kServicePortKey);
  EXPECT_EQ(problems[1].setting, kQeqCommandKey);
  ProxySettings expected;
  expected.host_port = 4100;
  expected.item_command = "find";
  expected.mxp = true;
  EXPECT_EQ(settings, expected);
}

TEST(SettingsCheckTest, LoadingWithDefaultsTellsTheLoadsProblemsFirst) {
  // The values take different paths. "on" is text where a number belongs, which load tells itself;
  // "it em" and 70000 load without a problem and are found by the check that follows; "who" is
  // good and must survive. That is why mxp is told first and the port comes before the word.
  MemorySettingsStore store;
  store.values[kItemCommandKey] = std::string("it em");
  store.values[kMxpKey] = std::string("on");
  store.values[kHostPortKey] = uint32_t{70000};
  store.values[kPopsCommandKey] = std::string("who");
  ProxySettings settings;
  EXPECT_EQ(texts(loadWithDefaultsForBadSettings(&settings, store)),
            (std::vector<std::string>{
                "mxp = on: not a whole number; allowed: 0 (off) or 1 (on)",
                "host port = 70000: out of range; allowed: 1 to 65535",
                std::string("item command = \"it em\": holds a blank; ") +
                    kWordRule}));
  ProxySettings expected;
  expected.pops_command = "who";
  EXPECT_EQ(settings, expected);
}

TEST(SettingsCheckTest, DefaultsPutBackReachAWordThatEqualsOne) {
  // loads says "pops", which is fine while pops is empty; once pops is put
  // back to "pops", loads is at fault in its turn.
  ProxySettings settings;
  settings.pops_command = "";
  settings.loads_command = "pops";
  std::vector<SettingProblem> problems = useDefaultsForBadSettings(&settings);
  // One check of the settings as given would tell only the empty word, since "pops" equals no
  // other word at that time. The second problem appears only if the check is repeated after a
  // default is put back.
  EXPECT_EQ(texts(problems),
            (std::vector<std::string>{
                std::string("pops command = \"\": empty; ") + kWordRule,
                "loads command = pops: the same as pops command; allowed: a "
                "word that no other command uses"}));
  // Putting loads back to "loads" ends the chain: both changed words are at their defaults again.
  EXPECT_EQ(settings, ProxySettings());
}

// Every way of setting the five words from a small vocabulary that mixes
// bad words, other words' defaults and shared words: putting back defaults
// always ends with settings that keep every rule, names each setting at
// most once, and changes only the words it names.
TEST(SettingsCheckTest, DefaultsAlwaysEndInGoodSettings) {
  // Two bad words, the five defaults, and "x", which is nobody's default, so that words can also
  // clash without either being at its default.
  const std::string vocabulary[] = {"",     "a b",   "item",    "qeq",
                                    "pops", "loads", "details", "x"};
  constexpr int kSize = sizeof(vocabulary) / sizeof(vocabulary[0]);
  // Pointers to members let the loops reach the five fields by index. `names` must keep the same
  // order, because the last loop pairs words[i] with names[i].
  std::string ProxySettings::*const words[] = {
      &ProxySettings::item_command, &ProxySettings::qeq_command,
      &ProxySettings::pops_command, &ProxySettings::loads_command,
      &ProxySettings::detail_command};
  const char* names[] = {kItemCommandKey, kQeqCommandKey, kPopsCommandKey,
                         kLoadsCommandKey, kDetailCommandKey};
  // Five words with eight choices each: 8^5 = 32768 combinations.
  int combinations = 1;
  for (int i = 0; i < 5; ++i) combinations *= kSize;
  for (int n = 0; n < combinations; ++n) {
    ProxySettings settings;
    // Reads n as five digits in base 8, the lowest first. n = 10 is 2 + 1 * 8, so item command
    // gets vocabulary[2], "item", qeq command gets vocabulary[1], "a b", and the other three get
    // the empty word.
    for (int i = 0, rest = n; i < 5; ++i, rest /= kSize)
      settings.*words[i] = vocabulary[rest % kSize];
    // The call below changes `settings` in place; this copy serves the label and the comparison at
    // the end.
    const ProxySettings before = settings;
    std::vector<SettingProblem> problems = useDefaultsForBadSettings(&settings);
    std::string label;
    for (auto word : words) label += "[" + before.*word + "]";
    // ASSERT stops at the first combination that fails, where EXPECT could print thousands of
    // failures.
    ASSERT_TRUE(checkSettings(settings).empty()) << label;
    // insert gives false in `second` for a name already in the set, so a setting told twice fails
    // here.
    std::set<std::string> named;
    for (const SettingProblem& p : problems)
      ASSERT_TRUE(named.insert(p.setting).second) << label << " " << p.setting;
    for (int i = 0; i < 5; ++i) {
      // A word that changed without being named would be a reset the user is never told about.
      if (named.count(names[i]) == 0) {
        ASSERT_EQ(settings.*words[i], before.*words[i]) << label;
      }
    }
  }
}

}  // namespace
}  // namespace didedudu
