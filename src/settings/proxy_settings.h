// The program's settings record and the rules by which it is loaded from and
// saved to a settings store (the Windows registry, or a settings file).
#ifndef DIDEDUDU_SETTINGS_PROXY_SETTINGS_H_
#define DIDEDUDU_SETTINGS_PROXY_SETTINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "settings/setting_problem.h"
#include "settings/settings_store.h"

namespace didedudu {

// Value names, as they appear in the store.
inline constexpr char kHostNameKey[] = "host name";
inline constexpr char kHostPortKey[] = "host port";
inline constexpr char kServicePortKey[] = "service port";
inline constexpr char kItemCommandKey[] = "item command";
inline constexpr char kQeqCommandKey[] = "qeq command";
inline constexpr char kPopsCommandKey[] = "pops command";
inline constexpr char kLoadsCommandKey[] = "loads command";
inline constexpr char kDetailCommandKey[] = "detail command";
inline constexpr char kMxpKey[] = "mxp";
inline constexpr char kUseClipboardKey[] = "use clipboard";
inline constexpr char kMasslogKey[] = "masslog";
// Where the service port listens. Set by hand and never written by the
// program; loopback unless the player opens it up.
inline constexpr char kListenAddressKey[] = "listen address";
// TLS to the game (a flag). Off by default; the console's --tls and
// --no-tls override it for a run.
inline constexpr char kHostTlsKey[] = "host tls";
// Seconds a connect to the game may take; set by hand, never written.
inline constexpr char kConnectTimeoutKey[] = "connect timeout";

// Seconds the game link is kept after the client leaves; 0: not kept.
inline constexpr char kKeepLinkKey[] = "keep link";

// Whether the game's offer of compressed text (telnet option 86) is taken
// (a flag, on by default); in force from the next game connection. The
// console's --compress and --no-compress override it for a run.
inline constexpr char kGameCompressionKey[] = "game compression";

// A text value needs its bytes plus a terminating zero in a 256-byte buffer;
// a longer value is ignored and the default kept.
inline constexpr size_t kMaxTextValue = 255;

// The one process-wide settings record. Every reader reads it at each use,
// so a change takes effect with the next use. Written only on the UI thread.
struct ProxySettings {
  // No default: a game must be named, or a client would be linked back to
  // the service port on this machine.
  std::string host_name;
  int32_t host_port = 4000;
  int32_t service_port = 4000;
  std::string item_command = "item";
  std::string qeq_command = "qeq";
  std::string pops_command = "pops";
  std::string loads_command = "loads";
  std::string detail_command = "details";
  bool mxp = false;
  bool use_clipboard = true;
  bool masslog = false;
  std::string listen_address = "127.0.0.1";
  int32_t connect_timeout = 10;  // seconds, 1 to 600
  int32_t keep_link = 0;         // seconds, 0 to 86400; 0: off
  bool tls = false;
  bool game_compression = true;

  // Resets every setting to its default, then overlays what `store` holds.
  // A value that is missing, unreadable or too long keeps its default; a
  // text value ends at its first zero byte; a flag is on when not 0.
  // Returns the values that the store holds but that keep their default: a
  // text longer than kMaxTextValue, a number setting whose value the store
  // cannot read as a number (told with its text when the store has one).
  // The rules on the values read are checkSettings' (settings_check.h).
  std::vector<SettingProblem> load(SettingsStore& store);

  // Writes the ten saved settings (service port, the five command words,
  // mxp, use clipboard, keep link, game compression) to `store`. `host name`,
  // `host port`, `host tls`, `masslog` and `listen address` are never written.
  // Fails, with the store's reason, when the store could not be opened for
  // writing or could not keep the batch.
  Status save(SettingsStore& store) const;
  // The same batch with the game server too (`host name`, `host port`,
  // `host tls`): the Windows Settings dialog edits them, so the tray
  // program saves them at OK and at Exit.
  Status saveWithGameServer(SettingsStore& store) const;

  bool operator==(const ProxySettings& o) const;
  bool operator!=(const ProxySettings& o) const { return !(*this == o); }
};

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_PROXY_SETTINGS_H_
