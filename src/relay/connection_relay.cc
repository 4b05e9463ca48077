#include "relay/connection_relay.h"

#include <algorithm>
#include <utility>

#include "relay/connection_procedure.h"
#include "relay/relay_link.h"
#include "relay/relay_messages.h"

namespace didedudu {

ConnectionRelay::ConnectionRelay(const ProxySettings& settings,
                                 Network& network, RelayThreads& threads,
                                 RelayUi& ui, TrafficLog& log)
    : settings_(settings),
      network_(network),
      threads_(threads),
      ui_(ui),
      log_(log) {}

ConnectionRelay::~ConnectionRelay() {
  beginShutdown();
  closeConnections();
}

SocketId ConnectionRelay::clientSocketId() const {
  return client_socket_ ? client_socket_->id() : kNoSocket;
}

SocketId ConnectionRelay::serverSocketId() const {
  return server_socket_ ? server_socket_->id() : kNoSocket;
}

bool ConnectionRelay::restartListener() {
  if (shuttingDown()) return false;
  // A new generation first, so the procedure on the old listener knows,
  // when its accept fails, that it was replaced and not broken.
  const std::uint64_t generation = ++shared_->generation;
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  const bool had_link = link_ != nullptr;
  closeConnections();  // and a client still being connected is dropped by its
                       // job
  if (had_link) {
    ui_.note(RelayNote::kLinkClosed, "listener restarted");
    ui_.restartAnimation();  // the tray shows the wait for a client again
  }

  auto open = [this] {
    return network_.openListener(
        settings_.listen_address,
        static_cast<std::uint16_t>(settings_.service_port));
  };
  ListenResult result = open();
  if (result.failed_step == ListenStep::kBind) {
    if (!ui_.chooseServicePortAgain()) {
      ui_.reportError(kBindServicePortFailed, result.cause);
      return false;
    }
    // The dialog's OK may have restarted the listener itself; that one
    // stays in service.
    if (shared_->generation.load() != generation || shuttingDown())
      return listen_socket_ != nullptr;
    result = open();
  }
  if (result.failed_step) {
    switch (*result.failed_step) {
      case ListenStep::kCreate:
        ui_.reportError(kCreateServiceSocketFailed, result.cause);
        break;
      case ListenStep::kBind:
        ui_.reportError(kBindServicePortFailed, result.cause);
        break;
      case ListenStep::kListen:
        ui_.reportError(kListenServicePortFailed, result.cause);
        break;
    }
    return false;
  }
  listen_socket_ = std::move(result.listener);
  ui_.note(RelayNote::kListening, listen_socket_->localName());
  ui_.note(RelayNote::kWaitingForClient, "");
  startAcceptor();
  return true;
}

void ConnectionRelay::startAcceptor() {
  auto job = std::make_shared<AcceptJob>();
  job->shared = shared_;
  job->generation = shared_->generation.load();
  job->listener = listen_socket_;
  job->network = &network_;
  job->ui = &ui_;
  job->threads = &threads_;
  job->relay = this;
  threads_.startConnectionThread([job] { job->run(); });
}

bool ConnectionRelay::isStale(const PendingLink& pending) const {
  return shuttingDown() || pending.generation != shared_->generation.load() ||
         !listen_socket_;
}

void ConnectionRelay::onClientAccepted(
    const std::shared_ptr<PendingLink>& pending) {
  if (isStale(*pending)) return;  // closed unused with `pending`
  if (link_ || connecting_ || !waiting_.empty()) {
    // Blocking until registered, and a fresh socket takes one line at once.
    constexpr std::string_view kWait =
        "DideduDU: another client is connected; you will be connected when "
        "it leaves.\r\n";
    pending->client->send(kWait.data(), kWait.size());
    ui_.note(RelayNote::kClientWaiting, pending->client->peerName());
    waiting_.push_back(pending);
    return;
  }
  connectGameFor(pending);
}

void ConnectionRelay::connectGameFor(std::shared_ptr<PendingLink> pending) {
  connecting_ = true;
  ui_.note(RelayNote::kClientConnected, pending->client->peerName());
  auto job = std::make_shared<GameConnectJob>();
  job->shared = shared_;
  job->generation = pending->generation;
  job->pending = std::move(pending);
  job->host = settings_.host_name;
  job->port = settings_.host_port;
  job->timeout = std::chrono::seconds(std::max(1, settings_.connect_timeout));
  job->network = &network_;
  job->ui = &ui_;
  job->threads = &threads_;
  job->relay = this;
  threads_.startConnectionThread([job] { job->run(); });
}

void ConnectionRelay::serveNextClient() {
  if (shuttingDown() || !listen_socket_ || link_ || connecting_) return;
  while (!waiting_.empty()) {
    std::shared_ptr<PendingLink> next = std::move(waiting_.front());
    waiting_.pop_front();
    if (isStale(*next)) continue;
    connectGameFor(std::move(next));
    return;
  }
  ui_.note(RelayNote::kWaitingForClient, "");
}

void ConnectionRelay::dropWaitingClients() {
  waiting_.clear();  // closes them
  connecting_ = false;
}

void ConnectionRelay::onGameFailed(
    const std::shared_ptr<PendingLink>& pending) {
  if (isStale(*pending)) return;
  pending->client.reset();  // it has been told why
  connecting_ = false;
  serveNextClient();
}

void ConnectionRelay::onGameConnected(
    const std::shared_ptr<PendingLink>& pending) {
  // A link of a replaced listener, or one that arrives during shutdown, is
  // closed unused (by `pending` going away).
  if (isStale(*pending)) return;
  connecting_ = false;
  client_socket_ = std::move(pending->client);
  server_socket_ = std::move(pending->server);
  connected_ = true;
  std::string cause;
  if (!client_socket_->startEvents(SocketRole::kClient, &cause) ||
      !server_socket_->startEvents(SocketRole::kServer, &cause)) {
    closeConnections();
    ui_.reportError(kRegisterSocketsFailed, cause);
    // The next client is served, unless the report gave the user time to
    // replace the listener or to quit.
    if (!isStale(*pending)) serveNextClient();
    return;
  }
  ++link_serial_;
  link_ = std::make_unique<RelayLink>(
      *client_socket_, *server_socket_, settings_, log_, lines_, processor_,
      ui_, RelayLink::Limits{kReceiveSize, kQueueBound, kQueueHardBound});
  afterEvent();
}

void ConnectionRelay::onClientSocketEvent(SocketId socket, SocketEvent event) {
  if (!link_ || socket == kNoSocket || socket != clientSocketId()) return;
  link_->onEvent(SocketRole::kClient, event);
  afterEvent();
}

void ConnectionRelay::onServerSocketEvent(SocketId socket, SocketEvent event) {
  if (!link_ || socket == kNoSocket || socket != serverSocketId()) return;
  link_->onEvent(SocketRole::kServer, event);
  afterEvent();
}

void ConnectionRelay::afterEvent() {
  if (!link_) return;
  const bool more = link_->settle();
  if (std::optional<std::string> why = link_->finished()) {
    endLink(*why);
    return;
  }
  if (more) {
    const std::uint64_t serial = link_serial_;
    threads_.postToUiThread([this, serial] { continueLink(serial); });
  }
}

void ConnectionRelay::continueLink(std::uint64_t serial) {
  if (!link_ || serial != link_serial_) return;
  link_->continueReading();
  afterEvent();
}

void ConnectionRelay::sendToClient(std::string_view reply) {
  if (link_) link_->sendToClient(reply);
}

void ConnectionRelay::closeConnections() {
  // The link first: it borrows both sockets. Then `clientSocket` before
  // `serverSocket`, as shutdown closes them.
  link_.reset();
  client_socket_.reset();
  server_socket_.reset();
  connected_ = false;
}

void ConnectionRelay::endLink(std::string_view why) {
  closeConnections();
  ui_.note(RelayNote::kLinkClosed, why);
  ui_.restartAnimation();
  serveNextClient();
}

void ConnectionRelay::beginShutdown() {
  shared_->shutting_down.store(true);
  dropWaitingClients();
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
}

}  // namespace didedudu
