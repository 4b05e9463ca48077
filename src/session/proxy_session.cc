#include "session/proxy_session.h"

namespace didedudu {

ProxySession::ProxySession(const ProxySettings& settings,
                           SessionPlatform platform)
    : settings_(settings),
      relay_(settings, platform.network, platform.threads, platform.ui,
             platform.log) {}

DatabaseStart ProxySession::openDatabase(std::optional<std::string_view> image,
                                         LocalFiles& files) {
  return startDatabase(database_, settings_, image, files);
}

void ProxySession::connectQueries(Clipboard* clipboard) {
  processor_ = std::make_unique<QueryCommandProcessor>(database_, settings_,
                                                       relay_, clipboard);
  QueryCommandProcessor* processor = processor_.get();
  relay_.setLineProcessor([processor](std::string_view text, bool mxp) {
    return processor->processLine(text, mxp);
  });
}

bool ProxySession::startRelay() { return relay_.restartListener(); }

void ProxySession::shutdown(const ShutdownHooks& hooks) {
  if (shut_down_) return;
  shut_down_ = true;
  // The listener first, so a connection procedure waiting for a client
  // ends silently; the database before the connections, so no query can
  // run on a half-closed link.
  relay_.beginShutdown();
  database_.close();
  relay_.closeConnections();
  if (hooks.release_socket_library) hooks.release_socket_library();
  if (hooks.save_settings) hooks.save_settings();
}

}  // namespace didedudu
