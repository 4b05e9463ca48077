#include "relay/connection_relay.h"

#include <algorithm>
#include <utility>

#include "relay/connection_procedure.h"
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
  const bool had_link = link_ != nullptr;
  resetListenerState();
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
  listen_port_in_use_ = result.port_in_use;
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
    listen_port_in_use_ = result.port_in_use;
  }
  if (result.failed_step) {
    switch (*result.failed_step) {
      case ListenStep::kAddress:  // another port would not help
        ui_.reportError(kBindServicePortFailed, result.cause);
        break;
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
  pruneWaiting();
  if (link_) {
    // A player who reconnects at once: the old client's end may not have
    // been read yet. A link whose client has gone makes way.
    link_->onEvent(SocketRole::kClient, SocketEvent::kReadable);
    afterEvent();
    if (link_ && link_->clientInputEnded())
      endLink("client closed; another client came");
  }
  if (link_ || connecting_ || !waiting_.empty()) {
    // Blocking until registered, and a fresh socket takes one line at once.
    if (waiting_.size() >= kMaxWaitingClients) {
      const std::string_view line = kTooManyWaiting;
      pending->client->send(line.data(), line.size());
      ui_.note(RelayNote::kClientTurnedAway, pending->client->peerName());
      return;  // closed with `pending`
    }
    const std::string_view line = kWaitLine;
    pending->client->send(line.data(), line.size());
    ui_.note(RelayNote::kClientWaiting, pending->client->peerName());
    waiting_.push_back(pending);
    return;
  }
  connectGameFor(pending);
}

void ConnectionRelay::pruneWaiting() {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [](const std::shared_ptr<PendingLink>& w) {
                                  return w->client->peerHasLeft();
                                }),
                 waiting_.end());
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
    // One that has left gets no game connection.
    if (isStale(*next) || next->client->peerHasLeft()) continue;
    connectGameFor(std::move(next));
    return;
  }
  ui_.note(RelayNote::kWaitingForClient, "");
}

void ConnectionRelay::resetListenerState() {
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  closeConnections();
  // A connect job of the old listener finds itself stale and is dropped
  // unused; nothing of it may keep the new listener from serving.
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
  close_grace_set_ = false;
  link_ = std::make_unique<RelayLink>(
      *client_socket_, *server_socket_, settings_, log_, lines_, ui_,
      RelayLink::Limits{kReceiveSize, kQueueBound, kQueueHardBound},
      linkHooks(), clipboard_);
  afterEvent();
}

RelayLink::Hooks ConnectionRelay::linkHooks() {
  // Whatever comes back for a link runs only while that link is current.
  const std::uint64_t serial = link_serial_;
  RelayLink::Hooks hooks;
  if (runner_ != nullptr) {
    hooks.query = [this, serial](QueryRequest request,
                                 std::function<void(QueryAnswer)> done) {
      runner_->submit(
          serial, std::move(request),
          [this, serial, done = std::move(done)](QueryAnswer answer) {
            // On the worker's thread: only the post happens here.
            threads_.postToUiThread([this, serial, done, answer]() mutable {
              if (!link_ || serial != link_serial_) return;
              done(std::move(answer));
              afterEvent();
            });
          });
    };
  }
  hooks.later = [this, serial](std::chrono::milliseconds delay,
                               std::function<void()> task) {
    threads_.postDelayed(delay, [this, serial, task = std::move(task)] {
      if (!link_ || serial != link_serial_) return;
      task();
      afterEvent();
    });
  };
  return hooks;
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
  if (link_->clientInputEnded() && !waiting_.empty()) {
    endLink("client closed; another client waits");
    return;
  }
  if (link_->gameToldEnd() && !close_grace_set_) {
    // A game that notices a lost player only when it next writes would
    // keep the link, and every later client waiting, for ever.
    close_grace_set_ = true;
    const std::uint64_t serial = link_serial_;
    threads_.postDelayed(kGameCloseGrace, [this, serial] {
      if (link_ && serial == link_serial_)
        endLink("the game did not close after the client's end");
    });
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

void ConnectionRelay::closeConnections() {
  // The link first: it borrows both sockets. Then `clientSocket` before
  // `serverSocket`, as shutdown closes them. Its queries stop with it.
  if (link_ && runner_ != nullptr) runner_->cancel(link_serial_);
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
  if (link_ && runner_ != nullptr) runner_->cancel(link_serial_);
  // The link itself stays until closeConnections.
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  waiting_.clear();
  connecting_ = false;
}

}  // namespace didedudu
