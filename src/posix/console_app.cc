#include "posix/console_app.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "didedudu_db_image.h"
#include "didedudu_version.h"
#include "posix/data_check.h"
#include "session/failure_text.h"
#include "session/one_shot_queries.h"
#include "settings/settings_check.h"

namespace didedudu {

namespace {

constexpr char kVersion[] = "didedudu " DIDEDUDU_VERSION_STRING;

void restoreDefaultTermination() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM}) {
    ::signal(signal, SIG_DFL);
    sigaddset(&signals, signal);
  }
  ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void applyOverrides(const ConsoleOptions& options, ProxySettings* settings) {
  if (options.mxp) settings->mxp = *options.mxp;
  if (options.tls) settings->tls = *options.tls;
  if (options.compress) settings->game_compression = *options.compress;
  if (options.host) settings->host_name = *options.host;
  if (options.host_port) settings->host_port = *options.host_port;
  if (options.port) settings->service_port = *options.port;
  if (options.listen) settings->listen_address = *options.listen;
  if (options.keep_link) settings->keep_link = *options.keep_link;
}

// Tells standard error what filling the database found; false when the
// program cannot go on. Shared by the query mode and the proxy.
bool reportDatabaseStart(const Status& opened,
                         const std::vector<Status>& notices) {
  if (!opened.ok()) {
    std::cerr << "didedudu: " << databaseStartText(opened) << "\n";
    return false;
  }
  for (const Status& notice : notices)
    std::cerr << "didedudu: " << databaseStartText(notice) << "\n";
  return true;
}

int runQueries(ConsoleContext& context, const std::vector<std::string>& texts) {
  // The copy is handed to the tool, which finishes after the program has
  // exited: a script calling --query per look-up never waits for it.
  CommandClipboard clipboard(ClipboardHandover::kLeaveRunning);
  // Replies go to standard output, byte for byte.
  OneShotQueries queries(
      context.settings,
      [](std::string_view reply) {
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        std::fflush(stdout);
      },
      CommandClipboard::displayReachable() ? &clipboard : nullptr);
  std::vector<Status> notices;
  const Status opened =
      queries.open(embeddedDatabaseImage(), context.files, &notices);
  if (!reportDatabaseStart(opened, notices)) return kExitFailure;
  int status = kExitOk;
  for (std::string text : texts) {
    if (text.empty() || (text.back() != '\n' && text.back() != '\r'))
      text += '\n';
    if (!queries.answer(text)) {
      std::string shown = text;
      while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
      std::cerr << "didedudu: not a query, it would go to the game: " << shown
                << "\n";
      status = kExitNotAQuery;
    }
  }
  return status;
}

// Loads the stored settings into the context. Returns kExitOk, or the exit
// status after telling standard error why the program cannot run on them:
// a file that cannot be read (run on the defaults, the player's game and
// ports would be wrong, and nothing the player wrote may be saved over),
// or values outside the rules (each named with what it allows).
int loadStoredSettings(ConsoleContext& context) {
  std::vector<SettingProblem> problems = context.stored.load(context.store);
  if (const std::string& error = context.store.readError(); !error.empty()) {
    std::cerr << "didedudu: " << error
              << " (left as it is; make it readable, or name another file "
                 "with --config)\n";
    return kExitFailure;
  }
  // A name the program does not read is most often a misspelt one; the
  // program runs on without it.
  for (const FileSettingsStore::LineWarning& warning :
       context.store.lineWarnings())
    std::cerr << "didedudu: " << context.store.path() << ":" << warning.number
              << ": " << warning.text << "\n";
  for (SettingProblem& problem : checkSettings(context.stored))
    problems.push_back(std::move(problem));
  for (const SettingProblem& problem : problems)
    std::cerr << "didedudu: " << context.store.path() << ": " << problem.text()
              << "\n";
  return problems.empty() ? kExitOk : kExitUsage;
}

}  // namespace

bool startConsoleDatabase(ProxySession& session, LocalFiles& files) {
  std::vector<Status> notices;
  const Status opened =
      session.openDatabase(embeddedDatabaseImage(), files, &notices);
  return reportDatabaseStart(opened, notices);
}

int runConsoleApp(const std::vector<std::string>& args) {
  Expected<ConsoleOptions> options = parseConsoleOptions(args);
  if (!options.ok()) {
    std::cerr << "didedudu: " << options.status().message() << "\n";
    return kExitUsage;
  }
  if (options->help) {
    std::cout << consoleUsage();
    return kExitOk;
  }
  if (options->version) {
    std::cout << kVersion << "\n";
    return kExitOk;
  }

  // The data check reads no setting. Its file may be a FIFO, whose open
  // waits for a writer: SIGINT and SIGTERM end that wait, whatever the
  // program was started with.
  if (options->check_data) {
    restoreDefaultTermination();
    return checkDataFile(*options->check_data, std::cout, std::cerr);
  }

  ConsoleContext context(options->config ? *options->config
                                         : FileSettingsStore::defaultPath());
  if (int status = loadStoredSettings(context); status != kExitOk)
    return status;
  context.settings = context.stored;
  // Checked against the same rules when they were parsed.
  applyOverrides(*options, &context.settings);

  if (!options->queries.empty()) return runQueries(context, options->queries);
  if (std::optional<SettingProblem> problem =
          checkKeepLinkListen(context.settings)) {
    std::cerr << "didedudu: " << problem->text() << "\n";
    return kExitUsage;
  }
  return runProxy(context);
}

}  // namespace didedudu
