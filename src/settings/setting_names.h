// The names a settings store holds, and what a player who misspells one is
// told. Pure functions: any thread.
#ifndef DIDEDUDU_SETTINGS_SETTING_NAMES_H_
#define DIDEDUDU_SETTINGS_SETTING_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace didedudu {

// The prefix of the per-game certificate lines ("tls fingerprint
// game.example.org:4000"), which the TLS trust writes and reads.
inline constexpr std::string_view kTlsFingerprintPrefix = "tls fingerprint ";

// Every setting name the program reads, in the order the settings file
// documents them.
const std::vector<std::string_view>& knownSettingNames();

// A name the program reads: one of knownSettingNames, or a certificate
// line's name (kTlsFingerprintPrefix and something after it). Byte for
// byte: the stores look names up that way.
bool isKnownSettingName(std::string_view name);

// The known name that `name` most likely meant, or nullopt when none is
// close: case, blanks, '_' and '-' count for nothing ("Host_Name",
// "hostname"), and beyond that at most two letters may differ (one for a
// name of five letters or fewer).
std::optional<std::string> closestSettingName(std::string_view name);

// `unknown setting "hostname" (did you mean "host name"?)`, or without the
// question when no name is close. `name` is shown as showSettingValue
// would not: in double quotes always, control bytes as \xNN.
std::string unknownSettingText(std::string_view name);

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_SETTING_NAMES_H_
