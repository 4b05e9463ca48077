// The rules that the values of the settings keep. Both front ends check
// through these functions, so that the settings file, the registry, the
// command line and the Settings dialog accept and refuse the same values:
//  - `service port`: a whole number from 0 to 65535 (0: a port of the
//    system's choice);
//  - `host port`: a whole number from 1 to 65535;
//  - `connect timeout`: a whole number of seconds from 1 to 600;
//  - `keep link`: a whole number of seconds from 0 to 86400 (0: off), and
//    not above 0 with a listen address that is not loopback
//    (checkKeepLinkListen);
//  - each of the five command words: 1 to 255 bytes, none of them a blank
//    or a control byte (a line is matched as the word and a blank, so an
//    empty word would take every line that begins with a blank), and no
//    word the same as another (byte for byte: one of the two could never
//    be used).
// Pure functions of their arguments (the loaders read the store they are
// given): any thread, one at a time per settings record or store.
#ifndef DIDEDUDU_SETTINGS_SETTINGS_CHECK_H_
#define DIDEDUDU_SETTINGS_SETTINGS_CHECK_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/proxy_settings.h"
#include "settings/setting_problem.h"

namespace didedudu {

inline constexpr int32_t kMaxKeepLinkSeconds = 86400;
inline constexpr int32_t kMinConnectTimeoutSeconds = 1;
inline constexpr int32_t kMaxConnectTimeoutSeconds = 600;

// Every rule that `settings` breaks: the numbers (service port, host port,
// keep link, connect timeout), then each
// word that is bad on its own, then each word that equals another, words
// taken in the order item, qeq, pops, loads, detail. A port is shown as the
// unsigned 32-bit number it was stored as. Of two equal words the one not
// at its default is at fault, the later one when both were set; each
// setting is named at most once.
std::vector<SettingProblem> checkSettings(const ProxySettings& settings);

// Sets every setting that checkSettings finds at fault to its default,
// until none is left, and returns the problems in the order found, each
// setting at most once. A word that a word put back to its default now
// equals is put back too; no other setting is touched.
std::vector<SettingProblem> useDefaultsForBadSettings(ProxySettings* settings);

// Start-up of a front end that runs on what it can (the tray program):
// loads `settings` from `store`, puts back the default of every setting
// that breaks a rule, and returns every problem found, the load's first.
std::vector<SettingProblem> loadWithDefaultsForBadSettings(
    ProxySettings* settings, SettingsStore& store);

// A port typed as text (a command-line option, the dialog's port field)
// for `setting` (kServicePortKey or kHostPortKey, or kKeepLinkKey for its
// seconds): a decimal number, with
// blanks around it and a sign allowed. The port, or nullopt with the
// reason in *problem.
std::optional<int32_t> parsePortText(std::string_view setting,
                                     std::string_view text,
                                     SettingProblem* problem);

// The problem of a number setting (a port or a flag) whose stored value the
// store could not read as a number, told with the value's text: "not a
// whole number", "out of range", or "not stored as a number" (a text that
// reads as a fitting number, where the store wants a number value).
SettingProblem unreadableNumberProblem(std::string_view setting,
                                       std::string_view text);

// A kept game link with a listen address that is not loopback, where
// whoever connects would take over the character: the problem, naming both
// settings, or nullopt. Checked by each front end on the settings it runs
// with (overrides included), apart from checkSettings, since the console
// refuses to start and the tray program turns keep link off.
std::optional<SettingProblem> checkKeepLinkListen(
    const ProxySettings& settings);

// 127.0.0.0/8 in dotted decimal, ::1, or localhost.
bool isLoopbackListenAddress(std::string_view address);

// A whole decimal number, blanks around it and a sign allowed; magnitudes
// beyond 64 bits are held at the nearest 64-bit value, which is out of
// every range that a setting allows.
std::optional<int64_t> parseWholeNumber(std::string_view text);

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_SETTINGS_CHECK_H_
