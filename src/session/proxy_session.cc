#include "session/proxy_session.h"

#include "db/equipment_database.h"
#include "session/database_start.h"
#include "session/query_worker.h"

namespace didedudu {

ProxySession::ProxySession(const ProxySettings& settings,
                           SessionPlatform platform)
    : settings_(settings),
      query_thread_start_(std::move(platform.query_thread_start)),
      database_(std::make_unique<EquipmentDatabase>()),
      relay_(settings, platform.network, platform.threads, platform.ui,
             platform.log) {}

ProxySession::~ProxySession() = default;

Status ProxySession::openDatabase(std::optional<std::string_view> image,
                                  LocalFiles& files,
                                  std::vector<Status>* notices) {
  return startDatabase(*database_, settings_, image, files, notices);
}

void ProxySession::connectQueries(Clipboard* clipboard) {
  worker_ = std::make_unique<QueryWorker>(*database_, query_thread_start_);
  relay_.setQueryRunner(worker_.get(), clipboard);
}

bool ProxySession::startRelay() {
  relay_.applySettings(settings_);
  return relay_.restartListener();
}

void ProxySession::shutdown(const ShutdownHooks& hooks) {
  if (shut_down_) return;
  shut_down_ = true;
  // The listener and a game connect under way first (a look-up still
  // running is not waited for), and the running query stops; the worker
  // ends before the database closes, and the database before the
  // connections, so no query can run on a half-closed link.
  relay_.beginShutdown();
  if (worker_) worker_->stop();
  database_->close();
  relay_.closeConnections();
  if (hooks.release_socket_library) hooks.release_socket_library();
  if (hooks.save_settings) hooks.save_settings();
}

}  // namespace didedudu
