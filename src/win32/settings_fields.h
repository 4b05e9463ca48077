// What the Settings dialog edits, and how its OK applies it.
#ifndef DIDEDUDU_WIN32_SETTINGS_FIELDS_H_
#define DIDEDUDU_WIN32_SETTINGS_FIELDS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/proxy_settings.h"
#include "settings/setting_problem.h"
#include "util/status.h"

namespace didedudu {

// The ten saved settings and the game server (host name, host port,
// host tls) the dialog shows, as its fields hold them.
struct SettingsFields {
  uint32_t service_port = 0;
  std::string item_command;
  std::string qeq_command;
  std::string pops_command;
  std::string loads_command;
  std::string detail_command;
  bool mxp = false;
  bool use_clipboard = false;
  uint32_t keep_link = 0;  // seconds
  std::string host_name;
  uint32_t host_port = 0;
  bool tls = false;
  bool game_compression = false;

  static SettingsFields from(const ProxySettings& settings);
  bool operator==(const SettingsFields& o) const;
};

// What OK refuses, by the rules that both front ends check: a port field
// whose text (`port_text`) is not a whole number from 0 to 65535, and
// words that are empty, hold a blank or a control character, are longer
// than 255 characters or equal another word. With `host_port_text`, the
// game's port too (1 to 65535) and its host name (not empty, at most 255
// characters, no blank or control character); with `keep_text`, the keep
// link field's text (a whole number from 0 to 86400). Empty when OK may
// apply, and then fields->service_port (and host_port, keep_link) hold
// the numbers read.
std::vector<SettingProblem> checkSettingsFields(
    std::string_view port_text, SettingsFields* fields,
    std::optional<std::string_view> host_port_text = std::nullopt,
    std::optional<std::string_view> keep_text = std::nullopt);

// Applies `fields` to *settings. When they equal the settings, nothing is
// stored and nullopt is returned. Otherwise a changed port is stored first
// and `restart_listener` runs at once, before anything else is stored (it
// may read *settings, and may even open the dialog again); then the five
// words (item, qeq, detail, pops, loads), the two flags (use clipboard,
// then mxp), keep link (in force from the next drop), the game server and
// game compression (both for the next game connection) are stored, `save` runs,
// and what it returned is returned: the settings are in force even when it
// failed.
std::optional<Status> applySettingsFields(
    const SettingsFields& fields, ProxySettings* settings,
    const std::function<void()>& restart_listener,
    const std::function<Status()>& save);

// The box a failed save at OK shows: the fields are in force, but only
// until the program ends.
std::string saveFailureText(const Status& why);

// `problem` told with the dialog's names for the settings: `label` gives
// the label of the field that edits a setting ("Game port" for "host
// port"), or an empty text for a setting the dialog does not show, which
// keeps its own name. Names of other settings in the fault are told the
// same way ("Pops command = qeq: the same as Query eq command").
std::string dialogProblemText(
    const SettingProblem& problem,
    const std::function<std::string(std::string_view setting)>& label);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_SETTINGS_FIELDS_H_
