#include "relay/connection_relay.h"

#include <utility>

#include "relay/text_saving.h"

namespace didedudu {
ConnectionRelay::ConnectionRelay(const ProxySettings& settings,
                                 Network& network, RelayThreads& threads,
                                 RelayUi& ui, TrafficLog& log)
    : settings_(settings),
      network_(network),
      threads_(threads),
      ui_(ui),
      log_(log),
      connector_(network, threads, ui,
                 {[this](std::unique_ptr<ByteStream> client,
                         std::unique_ptr<ByteStream> game) {
                    linkUp(std::move(client), std::move(game));
                  },
                  [this] { serveNextClient(); }}) {}

// The flag is set before the sockets go, so nothing run from here on can take a client or open a
// listener. It may follow an explicit shutdown: both steps do nothing harmful on empty slots.
ConnectionRelay::~ConnectionRelay() {
  beginShutdown();
  closeConnections();
}

bool ConnectionRelay::restartListener() {
  if (shuttingDown()) return false;
  listener_restarted_ = true;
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
  Expected<std::shared_ptr<Listener>> opened = open();
  listen_port_in_use_ = opened.status().is(Status::Code::kInUse);
  if (isBindFailure(opened.status())) {
    listener_restarted_ = false;
    if (!ui_.chooseServicePortAgain()) {
      ui_.reportError(RelayFailure::kBindServicePort, opened.status());
      return false;
    }
    // The dialog's OK may have restarted the listener itself; that one
    // stays in service.
    if (listener_restarted_ || shuttingDown()) return listen_socket_ != nullptr;
    opened = open();
    listen_port_in_use_ = opened.status().is(Status::Code::kInUse);
  }
  if (!opened.ok()) {
    ui_.reportError(listenFailure(opened.status()), opened.status());
    return false;
  }
  listen_socket_ = std::move(*opened);
  ui_.note(RelayNote::kListening, listen_socket_->localName());
  ui_.note(RelayNote::kWaitingForClient, "");
  startAccepting();
  return true;
}

void ConnectionRelay::startAccepting() {
  listen_socket_->startAccepting([this] { onClientArrives(); });
}

void ConnectionRelay::onClientArrives() {
  if (shuttingDown() || !listen_socket_) return;
  Expected<std::unique_ptr<ByteStream>> accepted = listen_socket_->accept();
  if (accepted.ok()) {
    if (*accepted) takeClient(std::move(*accepted));
    return;  // or it had gone already
  }
  ui_.reportError(RelayFailure::kNegotiateClient, accepted.status());
  listen_socket_->stopAccepting();
  // Held with the listener: a new listener cancels it.
  accept_retry_ = threads_.startTimer(kAcceptRetryDelay, [this] {
    if (!shuttingDown() && listen_socket_) startAccepting();
  });
}

void ConnectionRelay::takeClient(std::unique_ptr<ByteStream> client) {
  // Read while the connection is surely listed; the stream keeps it for
  // the link's start, by which time a client that reset is gone.
  if (settings_.keep_link > 0) client->peerUser();
  waiting_.prune();
  if (link_ && link_->clientLinked() &&
      (link_->clientInputEnded() || link_->clientHasLeft())) {
    // A player who reconnects at once: the old client's end may not have
    // been read yet. A link whose client has gone makes way.
    clientLeft("client closed; another client came");
  }
  // Likewise a client that gave up on a game that does not answer: its
  // retry is no other client to wait behind.
  if (connectingGame() && connector_.clientHasLeft()) {
    connector_.abandon();
    serveNextClient();  // those waiting come first
  }
  if (keepingLink() && waiting_.empty()) {
    takeOver(std::move(client));
    return;
  }
  if (link_ || connectingGame() || !waiting_.empty()) {
    waiting_.admit(std::move(client));
    return;
  }
  // The lines a closed game left are their owner's only.
  if (!keeper_.turnedAwayFromLines(*client)) connectGame(std::move(client));
}

void ConnectionRelay::connectGame(std::unique_ptr<ByteStream> client) {
  const std::optional<std::uint16_t> port =
      listen_socket_ ? portOfAddress(listen_socket_->localName())
                     : std::nullopt;
  connector_.connect(
      std::move(client), settings_,
      port.value_or(static_cast<std::uint16_t>(settings_.service_port)));
}

void ConnectionRelay::serveNextClient() {
  if (shuttingDown() || !listen_socket_ || connectingGame()) return;
  while (keepingLink()) {
    std::unique_ptr<ByteStream> next = waiting_.next();
    if (!next) break;
    takeOver(std::move(next));
  }
  if (link_) return;
  while (std::unique_ptr<ByteStream> next = waiting_.next()) {
    if (keeper_.turnedAwayFromLines(*next)) continue;
    connectGame(std::move(next));
    return;
  }
  ui_.note(RelayNote::kWaitingForClient, "");
}

void ConnectionRelay::resetListenerState() {
  accept_retry_.cancel();
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  closeConnections();
  waiting_.clear();  // closes them
  connector_.abandon();
}

void ConnectionRelay::linkUp(std::unique_ptr<ByteStream> client,
                             std::unique_ptr<ByteStream> server) {
  client_socket_ = std::move(client);
  // The game's compressed text is inflated in a layer of its own, over
  // TCP or TLS, for every game: one that compresses unasked too.
  auto inflate = std::make_unique<InflateStream>(
      std::move(server), settings_.game_compression, threads_);
  inflate->onUnasked(
      [this] { ui_.note(RelayNote::kCompressedUnasked, std::string()); });
  inflate_ = inflate.get();
  server_socket_ = std::move(inflate);
  startTextNotes();
  connected_ = true;
  ++query_owner_;
  if (settings_.keep_link > 0) server_socket_->enableKeepAlive();
  std::string replay = keeper_.linkStarted(client_socket_->peerUser());
  link_ = std::make_unique<RelayLink>(
      *client_socket_, *server_socket_, settings_, log_, lines_, ui_,
      RelayLink::Limits{kReceiveSize, kQueueBound, kQueueHardBound},
      linkHooks(), clipboard_, std::move(replay));
  const Status registered = link_->start();
  if (!registered.ok()) {
    closeConnections();
    ui_.reportError(RelayFailure::kRegisterSockets, registered);
    serveNextClient();
    return;
  }
  afterEvent();
}

RelayLink::Hooks ConnectionRelay::linkHooks() {
  RelayLink::Hooks hooks;
  if (runner_ != nullptr) {
    hooks.query = [this](QueryRequest request,
                         std::function<void(QueryAnswer)> done) {
      // The poster of this client's answers, taken now: revoked, its
      // answers never run, whenever the worker posts them.
      runner_->submit(query_owner_, std::move(request),
                      [post = link_posts_.poster(), this,
                       done = std::move(done)](QueryAnswer answer) {
                        // On the worker's thread: only the post is here.
                        post([this, done, answer]() mutable {
                          done(std::move(answer));
                          afterEvent();
                        });
                      });
    };
  }
  // The link's own deliveries and timers: it holds them, so they come
  // only while it lives.
  hooks.changed = [this] { afterEvent(); };
  hooks.later = [this](std::chrono::milliseconds delay,
                       std::function<void()> task) {
    return threads_.startTimer(delay, [this, task = std::move(task)] {
      task();
      afterEvent();
    });
  };
  return hooks;
}

void ConnectionRelay::afterEvent() {
  if (!link_) return;
  link_->settle();
  if (std::optional<std::string> why = link_->finished()) {
    if (!link_->clientLinked()) {
      // The game's last text waits for the client that left it.
      keeper_.gameClosed(link_->replay().text());
      closeKeptLink("the game closed while no client was linked");
      return;
    }
    clientLeft(*why);
    return;
  }
  if (link_->clientLinked() && link_->clientInputEnded() && !waiting_.empty()) {
    clientLeft("client closed; another client waits");
    return;
  }
  if (link_->gameToldEnd() && !close_grace_.isSet()) {
    // A game that notices a lost player only when it next writes would
    // keep the link, and every later client waiting, for ever.
    close_grace_ = threads_.startTimer(kGameCloseGrace, [this] {
      endLink("the game did not close after the client's end");
    });
  }
}

void ConnectionRelay::stopLinkWork() {
  if (link_ && runner_ != nullptr) runner_->cancel(query_owner_);
  link_posts_.revokeAll();
}

void ConnectionRelay::closeConnections() {
  // The link first: it borrows both streams. Then `clientSocket` before
  // `serverSocket`, as shutdown closes them. Its queries stop with it.
  stopLinkWork();
  close_grace_.cancel();
  link_.reset();
  client_socket_.reset();
  std::string saved;
  if (inflate_ != nullptr && inflate_->everCompressed())
    saved = textSavingText(inflate_->textBytes(), inflate_->wireBytes());
  inflate_ = nullptr;
  text_notes_.cancel();
  server_socket_.reset();
  connected_ = false;
  if (!saved.empty()) ui_.note(RelayNote::kGameTextTotal, saved);
}

void ConnectionRelay::startTextNotes() {
  // While a compressing game is linked, the tooltip tells what it saves.
  text_notes_ = threads_.startTimer(kTextNotePeriod, [this] {
    if (inflate_ == nullptr) return;
    if (inflate_->everCompressed())
      ui_.note(RelayNote::kGameTextSoFar,
               textSavingText(inflate_->textBytes(), inflate_->wireBytes()));
    startTextNotes();
  });
}

void ConnectionRelay::endLink(std::string_view why) {
  closeConnections();
  ui_.note(RelayNote::kLinkClosed, why);
  ui_.restartAnimation();
  serveNextClient();
}

void ConnectionRelay::clientLeft(std::string_view why) {
  const int seconds = settings_.keep_link;
  if (seconds <= 0 || !link_->gameLinkUp() || !keeper_.ownerKnown()) {
    endLink(why);
    return;
  }
  stopLinkWork();  // the client's queries go with it
  link_->dropClient();
  client_socket_.reset();
  server_socket_->enableKeepAlive();
  ui_.note(RelayNote::kGameLinkKept, std::to_string(seconds));
  keeper_.keep(seconds, [this, seconds] {
    closeKeptLink("no client for " + std::to_string(seconds) + " s");
  });
  serveNextClient();  // one already waiting takes over at once
  if (link_ && !link_->clientLinked()) afterEvent();
}

void ConnectionRelay::takeOver(std::unique_ptr<ByteStream> client) {
  if (!keeper_.owns(*client)) {
    keeper_.turnAway(*client);
    return;  // closed with `client`; the link stays kept
  }
  const Status registered = link_->takeClient(*client);
  if (!registered.ok()) {
    ui_.reportError(RelayFailure::kRegisterSockets, registered);
    return;
  }
  keeper_.resumed();
  ui_.note(RelayNote::kClientConnected, client->peerName());
  client_socket_ = std::move(client);
  afterEvent();
}

void ConnectionRelay::closeKeptLink(const std::string& why) {
  closeConnections();
  ui_.note(RelayNote::kKeptLinkClosed, why);
  ui_.restartAnimation();
  serveNextClient();
}

void ConnectionRelay::beginShutdown() {
  shutting_down_ = true;
  stopLinkWork();
  // The link itself stays until closeConnections.
  accept_retry_.cancel();
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  waiting_.clear();
  connector_.stop();
}

}  // namespace didedudu
