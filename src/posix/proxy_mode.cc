#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "posix/console_app.h"
#include "posix/console_relay_ui.h"
#include "posix/file_fingerprint_store.h"
#include "posix/openssl_engine.h"
#include "posix/poll_loop.h"
#include "posix/posix_network.h"
#include "relay/game_address_text.h"
#include "relay/traffic_log.h"
#include "session/proxy_session.h"

namespace didedudu {

int runProxy(ConsoleContext& context) {
  ::signal(SIGPIPE, SIG_IGN);  // a vanished peer is a failed send, no more
  ConsoleRelayUi ui;
  PollLoop loop;
  PosixNetwork network(loop);
  FileTrafficLog log(context.files, "masslog.log",
                     [&ui](const std::string& message) { ui.say(message); });
  // A query that takes a whole core yields to the relay.
  auto lower_priority = [] {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
  };
  // Both outlive the session, whose relay borrows them.
  OpenSslEngines engines;
  FileFingerprintStore fingerprints(context.store.path());
  ProxySession session(context.settings,
                       {network, loop, ui, log, lower_priority});
  if (!startConsoleDatabase(session, context.files)) return kExitFailure;
  if (context.settings.masslog) {
    if (std::string problem = log.checkAtStart(); !problem.empty())
      ui.say(problem);
  }
  session.relay().setGameTls(
      {[&engines](const std::string& host) { return engines.make(host); },
       &fingerprints});
  const std::string hint = "set \"host name\" in " + context.store.path() +
                           ", or start with --host NAME";
  session.relay().setGameServerHint(hint);
  ui.setRunDescription(runDescription(context.settings, hint));
  session.connectQueries(
      CommandClipboard::displayReachable() ? &context.clipboard : nullptr);

  // The console has no Settings dialog to offer when the port is taken, and
  // a proxy without its port serves no one: it stops instead.
  bool lost_listener = !session.startRelay();
  if (!lost_listener) {
    loop.run([&] {
      lost_listener = !session.relay().hasListener();
      return !lost_listener;
    });
  }
  if (lost_listener) {
    std::string line = "cannot serve without the service port " +
                       context.settings.listen_address + ":" +
                       std::to_string(static_cast<std::uint16_t>(
                           context.settings.service_port));
    // Only a port in use is mended by choosing another.
    if (session.relay().listenPortInUse())
      line +=
          "; free it, or choose another with --port or the \"service port\" "
          "setting";
    ui.say(line);
  }

  loop.releaseSignals();

  // Nothing is saved: the console changes no setting (see ConsoleContext).
  session.shutdown({nullptr, nullptr});
  if (!lost_listener) ui.say("stopped");
  return lost_listener ? kExitFailure : kExitOk;
}

}  // namespace didedudu
