/*
 * Holds the settings to their rules and words each breach as a SettingProblem. checkSettings walks
 * a table of number ranges and then one of command words; useDefaultsForBadSettings repeats it,
 * resetting what it names, until nothing is found. Numbers that arrive as text go through
 * parseWholeNumber and the same range table, so typed and stored values meet the same limits. The
 * rule joining keep link and listen address stands apart, and callers have to ask for it
 * themselves.
 */
#include "settings/settings_check.h"

#include <cstdint>
#include <limits>
#include <string>

#include "util/ascii_text.h"

namespace didedudu {
namespace {

constexpr size_t kShownValueLimit = 64;

// A number setting with a range: the ports and keep link.
struct PortRule {
  // The bounds are 64 bits wide so that both an unsigned 32-bit stored value and a parsed 64-bit
  // one compare without wrapping.
  const char* setting;
  int32_t ProxySettings::*field;
  int64_t lowest;
  int64_t highest;
  const char* allowed;
};
constexpr int64_t kHighestPort = 65535;
// Problems are told in row order. Each `allowed` text is written by hand and has to change
// together with its bounds.
constexpr PortRule kPortRules[] = {
    {kServicePortKey, &ProxySettings::service_port, 0, kHighestPort,
     "0 to 65535"},
    {kHostPortKey, &ProxySettings::host_port, 1, kHighestPort, "1 to 65535"},
    {kKeepLinkKey, &ProxySettings::keep_link, 0, kMaxKeepLinkSeconds,
     "0 to 86400 seconds (0: off)"},
    {kConnectTimeoutKey, &ProxySettings::connect_timeout,
     kMinConnectTimeoutSeconds, kMaxConnectTimeoutSeconds, "1 to 600 seconds"},
};

// Gives nullptr for a name without a range, such as a flag's; callers must test for it.
const PortRule* portRule(std::string_view setting) {
  for (const PortRule& rule : kPortRules)
    if (setting == rule.setting) return &rule;
  return nullptr;
}

constexpr char kFlagAllowed[] = "0 (off) or 1 (on)";
constexpr char kWordAllowed[] =
    "a word of 1 to 255 characters without blanks or control characters";

struct Word {
  const char* setting;
  std::string ProxySettings::*field;
};
// The order in which problems are told.
constexpr Word kWords[] = {
    {kItemCommandKey, &ProxySettings::item_command},
    {kQeqCommandKey, &ProxySettings::qeq_command},
    {kPopsCommandKey, &ProxySettings::pops_command},
    {kLoadsCommandKey, &ProxySettings::loads_command},
    {kDetailCommandKey, &ProxySettings::detail_command},
};

// What is wrong with `word` on its own, or nullptr.
const char* wordFault(const std::string& word) {
  // Only the first fault is told: a word of 300 bytes with a blank in it is "longer than 255
  // characters".
  if (word.empty()) return "empty";
  if (word.size() > kMaxTextValue) return "longer than 255 characters";
  for (char c : word) {
    if (isBlank(c)) return "holds a blank";
    if (isControlByte(c)) return "holds a control character";
  }
  return nullptr;
}

std::optional<SettingProblem> checkPort(const PortRule& rule, int32_t port) {
  // Stored as an unsigned 32-bit number (a registry DWORD), shown as such.
  const uint32_t stored = static_cast<uint32_t>(port);
  // Compared as the unsigned value, so a field of -1 is 4294967295 here and fails the upper bound.
  if (stored >= rule.lowest && stored <= rule.highest) return std::nullopt;
  return SettingProblem{rule.setting, std::to_string(stored), "out of range",
                        rule.allowed};
}

void checkWords(const ProxySettings& settings,
                std::vector<SettingProblem>* problems) {
  static const ProxySettings kDefaults;
  constexpr size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  // Marks settings already reported. Two empty words therefore give two "empty" problems and no
  // "the same as".
  bool told[kCount] = {};
  for (size_t i = 0; i < kCount; ++i) {
    const std::string& word = settings.*kWords[i].field;
    if (const char* fault = wordFault(word)) {
      problems->push_back(
          {kWords[i].setting, showSettingValue(word), fault, kWordAllowed});
      told[i] = true;
    }
  }
  // Compares each pair once. With item, qeq and pops all set to "x", qeq and then pops are
  // reported against item, and item keeps its word.
  for (size_t later = 1; later < kCount; ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (told[earlier] || told[later]) continue;
      const std::string& word = settings.*kWords[later].field;
      if (word != settings.*kWords[earlier].field) continue;
      // Defaults differ, so at least one of the two was set by the player:
      // that one is at fault.
      const bool later_is_default = word == kDefaults.*kWords[later].field;
      const size_t fault = later_is_default ? earlier : later;
      const size_t other = fault == later ? earlier : later;
      problems->push_back({kWords[fault].setting, showSettingValue(word),
                           std::string("the same as ") + kWords[other].setting,
                           "a word that no other command uses"});
      told[fault] = true;
    }
  }
}

// Every setting that checkSettings can name must be handled here; otherwise the loop in
// useDefaultsForBadSettings would find the same problem again and never end.
void resetToDefault(std::string_view setting, ProxySettings* settings) {
  static const ProxySettings kDefaults;
  if (setting == kServicePortKey)
    settings->service_port = kDefaults.service_port;
  if (setting == kHostPortKey) settings->host_port = kDefaults.host_port;
  if (setting == kKeepLinkKey) settings->keep_link = kDefaults.keep_link;
  if (setting == kConnectTimeoutKey)
    settings->connect_timeout = kDefaults.connect_timeout;
  for (const Word& word : kWords)
    if (setting == word.setting) settings->*word.field = kDefaults.*word.field;
}

}  // namespace

std::string showSettingValue(std::string_view value) {
  // Judged on the whole value before the cut, so a blank at byte 100 brings quotes even though it
  // is not shown. An empty value is not plain and appears as "".
  bool plain = !value.empty();
  for (char c : value)
    if (isBlank(c) || isControlByte(c) || c == '"' || c == '\\') plain = false;
  const bool cut = value.size() > kShownValueLimit;
  if (cut) value = value.substr(0, kShownValueLimit);
  std::string shown;
  if (plain) {
    shown = std::string(value);
  } else {
    static constexpr char kHex[] = "0123456789abcdef";
    shown = "\"";
    for (char c : value) {
      if (c == '"' || c == '\\') {
        shown += '\\';
        shown += c;
      } else if (isControlByte(c)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      } else {
        shown += c;
      }
    }
    shown += '"';
  }
  // The dots go after the closing quote, which sets them apart from dots in the value. The limit
  // counts input bytes, so escapes can make the shown text longer than 64.
  if (cut) shown += "...";
  return shown;
}

// " +42 " gives 42. Blanks are stripped only outside the sign, so "- 5" is refused, as is a sign
// alone.
std::optional<int64_t> parseWholeNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // The test comes before the multiplication, so nothing overflows. Once at kMax the value stays
    // there, yet the remaining characters are still checked: a long number ending in "x" is
    // nullopt.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  // Cannot overflow, because the magnitude is at most kMax.
  return negative ? -value : value;
}

std::vector<SettingProblem> checkSettings(const ProxySettings& settings) {
  std::vector<SettingProblem> problems;
  for (const PortRule& rule : kPortRules) {
    if (auto problem = checkPort(rule, settings.*rule.field))
      problems.push_back(*problem);
  }
  checkWords(settings, &problems);
  return problems;
}

std::vector<SettingProblem> useDefaultsForBadSettings(ProxySettings* settings) {
  std::vector<SettingProblem> all;
  // Each round sets at least one setting that differs from its default back
  // to it, so the rounds end; a word put back can meet another word that
  // was set to the same text, which the next round finds.
  for (;;) {
    // For example, item is "a b" and qeq is "item". The first round puts item back to "item", the
    // second finds qeq equal to it and puts qeq back, and the third finds nothing.
    std::vector<SettingProblem> found = checkSettings(*settings);
    if (found.empty()) return all;
    for (SettingProblem& problem : found) {
      // Reset before the move: the problem's name is still needed here.
      resetToDefault(problem.setting, settings);
      all.push_back(std::move(problem));
    }
  }
}

std::vector<SettingProblem> loadWithDefaultsForBadSettings(
    ProxySettings* settings, SettingsStore& store) {
  // A value that load refused is already at its default, so the check that follows judges the
  // default and not the stored text.
  std::vector<SettingProblem> problems = settings->load(store);
  for (SettingProblem& problem : useDefaultsForBadSettings(settings))
    problems.push_back(std::move(problem));
  return problems;
}

// *problem is written only on failure. A setting without a row in kPortRules is refused whatever
// the text. The cast cannot lose anything, since no row goes above 86400.
std::optional<int32_t> parsePortText(std::string_view setting,
                                     std::string_view text,
                                     SettingProblem* problem) {
  const PortRule* rule = portRule(setting);
  std::optional<int64_t> number = parseWholeNumber(text);
  if (rule != nullptr && number && *number >= rule->lowest &&
      *number <= rule->highest)
    return static_cast<int32_t>(*number);
  *problem = unreadableNumberProblem(setting, text);
  return std::nullopt;
}

SettingProblem unreadableNumberProblem(std::string_view setting,
                                       std::string_view text) {
  const PortRule* rule = portRule(setting);
  const std::optional<int64_t> number = parseWholeNumber(text);
  // A name without a rule is treated as a flag, for which any unsigned 32-bit number fits. For
  // `service port`, "abc" is not a whole number, "70000" is out of range, and "4000" is not stored
  // as a number.
  const int64_t lowest = rule != nullptr ? rule->lowest : 0;
  const int64_t highest = rule != nullptr ? rule->highest : UINT32_MAX;
  const char* fault = "not a whole number";
  if (number)
    fault = *number < lowest || *number > highest
                ? "out of range"
                // A number in range that the store could not read as one:
                // a registry text where a DWORD belongs.
                : "not stored as a number";
  return {std::string(setting), showSettingValue(text), fault,
          rule != nullptr ? rule->allowed : kFlagAllowed};
}

bool isLoopbackListenAddress(std::string_view address) {
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
    address = address.substr(1, address.size() - 2);
  // Other spellings of the IPv6 loopback count as not loopback: the dotted parse below refuses any
  // colon.
  if (address == "::1" || address == "0:0:0:0:0:0:0:1") return true;
  std::string lower;
  for (char c : address)
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "localhost") return true;
  // 127.0.0.0/8, written as four decimal parts.
  int parts = 0;
  int64_t first = -1;
  std::string_view rest = address;
  while (parts < 4) {
    const size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    // Refuses an empty part, as in "127..0.1", and keeps the number parsed below to three digits.
    if (part.empty() || part.size() > 3) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    const std::optional<int64_t> value = parseWholeNumber(part);
    if (!value || *value > 255) return false;
    if (parts == 0) first = *value;
    ++parts;
    if (dot == std::string_view::npos) {
      rest = {};
      break;
    }
    rest.remove_prefix(dot + 1);
  }
  // "127.1" ends with two parts and is refused; "127.0.0.1.5" leaves "5" in `rest`.
  return parts == 4 && rest.empty() && first == 127;
}

std::optional<SettingProblem> checkKeepLinkListen(
    const ProxySettings& settings) {
  if (settings.keep_link == 0 ||
      isLoopbackListenAddress(settings.listen_address))
    return std::nullopt;
  return SettingProblem{
      kKeepLinkKey, std::to_string(settings.keep_link),
      std::string("not allowed with ") + kListenAddressKey + " = " +
          showSettingValue(settings.listen_address) +
          ", which is not loopback: whoever connects would take over the "
          "character",
      "0, or a listen address of 127.0.0.0/8 or ::1"};
}

}  // namespace didedudu
