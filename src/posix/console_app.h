// The console front end: start-up shared by its modes, the one-shot query
// mode and the data check. The proxy mode lives in proxy_mode.cc.
#ifndef DIDEDUDU_POSIX_CONSOLE_APP_H_
#define DIDEDUDU_POSIX_CONSOLE_APP_H_

#include <string>
#include <vector>

#include "posix/command_clipboard.h"
#include "posix/console_options.h"
#include "posix/file_settings_store.h"
#include "posix/posix_local_files.h"
#include "session/proxy_session.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitNotAQuery = 2;
inline constexpr int kExitUsage = 64;

// Everything a run of the program owns, created in start-up order.
struct ConsoleContext {
  explicit ConsoleContext(std::string settings_path)
      : store(std::move(settings_path)) {}
  FileSettingsStore store;
  // The settings in force: the stored ones with the command line's
  // overrides, which hold for this run only.
  ProxySettings settings;
  // The settings as the store gave them. Nothing on Linux changes them, so
  // the console never writes them back: a hand edit made while it runs
  // stays. Only the certificate trust writes to the file, at once.
  ProxySettings stored;
  // The proxy's clipboard (the query mode makes one of its own).
  CommandClipboard clipboard;
  PosixLocalFiles files;
};

// The whole program: parses `args` (without argv[0]) and runs the mode
// they ask for. Returns the exit status.
int runConsoleApp(const std::vector<std::string>& args);

// The proxy mode: serves MUD clients until SIGINT or SIGTERM. `context`
// has its settings loaded and checked.
int runProxy(ConsoleContext& context);

// Fills the session's database, telling standard error what went wrong;
// false when the program cannot go on.
bool startConsoleDatabase(ProxySession& session, LocalFiles& files);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_CONSOLE_APP_H_
