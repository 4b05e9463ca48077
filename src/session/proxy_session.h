// One run of the proxy: the equipment database, the query processor and
// the relay, started and shut down in one order for both front ends.
//
// Start-up, each step called by the front end in this order, with its own
// steps (windows, icons, the socket library) in between:
//   1. openDatabase   the database: the data set's image, the user file on top
//   2. connectQueries query lines go to the query worker, a thread of its
//                     own that from then on is the only user of the
//                     database; its answers come back through the relay
//   3. startRelay     the service listener, accepting on the loop
// Shutdown (shutdown()): the listener and the running query, the worker,
// then the database, then both connections; then the front end's hooks:
// releasing the socket library, saving the settings.
#ifndef DIDEDUDU_SESSION_PROXY_SESSION_H_
#define DIDEDUDU_SESSION_PROXY_SESSION_H_

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "query/clipboard.h"
#include "relay/connection_relay.h"
#include "relay/network.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/traffic_log.h"
#include "settings/proxy_settings.h"
#include "util/local_files.h"
#include "util/status.h"

namespace didedudu {

class EquipmentDatabase;
class QueryWorker;

// The platform's side of a session; every object is borrowed and must
// outlive the session.
struct SessionPlatform {
  Network& network;
  RelayThreads& threads;
  RelayUi& ui;
  TrafficLog& log;
  // Runs first on the query worker's thread (may be empty): lowers its
  // priority below the relay's.
  std::function<void()> query_thread_start = nullptr;
};

// What shutdown asks of the front end, in this order, after the session's
// own steps. Either may be empty.
struct ShutdownHooks {
  std::function<void()> release_socket_library;
  std::function<void()> save_settings;
};

// Borrows `settings` (the settings in force: the database start reads them,
// and the relay takes a copy at startRelay) and the platform; owns the
// database, the query worker and the relay. One thread (the UI thread)
// calls every method.
class ProxySession {
 public:
  ProxySession(const ProxySettings& settings, SessionPlatform platform);
  ~ProxySession();
  ProxySession(const ProxySession&) = delete;
  ProxySession& operator=(const ProxySession&) = delete;

  // Step 1. See startDatabase (session/database_start.h): fails when the
  // database did not open, which the front end reports before it ends the
  // program; appends to *notices what the user is to be told all the same.
  // `files` is borrowed for the call.
  Status openDatabase(std::optional<std::string_view> image, LocalFiles& files,
                      std::vector<Status>* notices);

  // Step 2. Starts the query worker. `clipboard` (borrowed, may be null)
  // receives the plain copy of each answer when "use clipboard" is on, on
  // the UI thread.
  void connectQueries(Clipboard* clipboard);

  // Step 3. Hands the relay the settings as they are now, then
  // ConnectionRelay::restartListener: false when the listener could not be
  // opened (the error has been reported through RelayUi).
  bool startRelay();

  // The settings changed: the relay (and through it the links and the
  // worker) works from `settings` from now on.
  void applySettings(const ProxySettings& settings) {
    relay_.applySettings(settings);
  }

  // Ends the run in the documented order (see the file comment). Safe to
  // call once, at any point after construction; later steps are skipped.
  void shutdown(const ShutdownHooks& hooks);

  ConnectionRelay& relay() { return relay_; }
  bool restartListener() { return relay_.restartListener(); }
  bool linked() const { return relay_.connected(); }
  EquipmentDatabase& database() { return *database_; }

 private:
  const ProxySettings& settings_;
  std::function<void()> query_thread_start_;
  std::unique_ptr<EquipmentDatabase> database_;
  // Before the relay, which may cancel its queries until it is destroyed.
  std::unique_ptr<QueryWorker> worker_;
  ConnectionRelay relay_;
  bool shut_down_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_PROXY_SESSION_H_
