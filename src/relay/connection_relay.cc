#include "relay/connection_relay.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "relay/game_address_text.h"
#include "settings/settings_check.h"
#include "tls/certificate_trust.h"
#include "tls/tls_plain_words.h"

namespace didedudu {
namespace {

// Every failure of a bind lets the user choose another port (a taken port
// most often; a port below 1024 or one the system keeps).
bool isBindFailure(const Status& status) {
  return status.is(Status::Code::kInUse) || status.is(Status::Code::kRefused);
}

// Which box a failed openListener gets (see Network::openListener).
RelayFailure listenFailure(const Status& status) {
  switch (status.code()) {
    case Status::Code::kUnavailable:
      return RelayFailure::kCreateServiceSocket;
    case Status::Code::kIoError:
      return RelayFailure::kListenServicePort;
    default:  // the address (another port would not help) or the bind
      return RelayFailure::kBindServicePort;
  }
}

}  // namespace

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
  const std::uint64_t serial = ++listen_serial_;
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
    if (!ui_.chooseServicePortAgain()) {
      ui_.reportError(RelayFailure::kBindServicePort, opened.status());
      return false;
    }
    // The dialog's OK may have restarted the listener itself; that one
    // stays in service.
    if (listen_serial_ != serial || shuttingDown())
      return listen_socket_ != nullptr;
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
  const std::uint64_t serial = listen_serial_;
  threads_.postDelayed(kAcceptRetryDelay, [this, serial] {
    if (shuttingDown() || !listen_socket_ || serial != listen_serial_) return;
    startAccepting();
  });
}

void ConnectionRelay::takeClient(std::unique_ptr<ByteStream> client) {
  // Read while the connection is surely listed; the socket keeps it for
  // the link's start, by which time a client that reset is gone.
  if (settings_.keep_link > 0) client->peerUser();
  pruneWaiting();
  if (keepingLink() && waiting_.empty()) {
    takeOver(std::move(client));
    return;
  }
  if (link_ && link_->clientLinked()) {
    // A player who reconnects at once: the old client's end may not have
    // been read yet. A link whose client has gone makes way.
    if (link_->clientInputEnded() || link_->clientHasLeft())
      clientLeft("client closed; another client came");
    if (keepingLink() && waiting_.empty()) {
      takeOver(std::move(client));
      return;
    }
  }
  if (link_ || connectingGame() || !waiting_.empty()) {
    // Blocking until registered, and a fresh socket takes one line at once.
    if (waiting_.size() >= kMaxWaitingClients) {
      const std::string_view line = kTooManyWaiting;
      client->write(line);
      ui_.note(RelayNote::kClientTurnedAway, client->peerName());
      return;  // closed with `client`
    }
    const std::string_view line = kWaitLine;
    client->write(line);
    ui_.note(RelayNote::kClientWaiting, client->peerName());
    waiting_.push_back(std::move(client));
    return;
  }
  if (turnedAwayFromKeptLines(*client)) return;
  connectGameFor(std::move(client));
}

bool ConnectionRelay::turnedAwayFromKeptLines(ByteStream& client) {
  if (closed_replay_.empty() || sameUser(client)) return false;
  // Blocking until registered, and a fresh socket takes one line at once.
  const std::string_view line = kNotOwnerLine;
  client.write(line);
  ui_.note(RelayNote::kClientNotOwner, client.peerName());
  return true;  // the lines and their timer stay as they were
}

void ConnectionRelay::pruneWaiting() {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [](const std::unique_ptr<ByteStream>& w) {
                                  return w->peerHasLeft();
                                }),
                 waiting_.end());
}

void ConnectionRelay::connectGameFor(std::unique_ptr<ByteStream> client) {
  ui_.note(RelayNote::kClientConnected, client->peerName());
  connecting_client_ = std::move(client);
  connect_host_ = settings_.host_name;
  connect_port_ = settings_.host_port;
  addresses_left_.clear();
  last_failure_ = Status();
  last_failure_kind_ = RelayFailure::kConnectGame;
  const std::uint64_t serial = ++connect_serial_;
  if (refuseUnusableGame(connect_host_)) return;
  threads_.postDelayed(std::chrono::seconds(std::clamp(
                           settings_.connect_timeout, kMinConnectTimeoutSeconds,
                           kMaxConnectTimeoutSeconds)),
                       [this, serial] {
                         if (serial == connect_serial_ && connectingGame())
                           onConnectTimeout();
                       });
  if (!lookups_) {
    lookups_ = std::make_unique<LookupWorker>(
        network_.resolver(), [threads = &threads_](std::function<void()> task) {
          threads->postToUiThread(std::move(task));
        });
  }
  lookups_->lookUp(connect_host_, std::to_string(connect_port_),
                   [this, serial](Expected<PeerAddresses> found) {
                     if (serial == connect_serial_ && connectingGame())
                       onLookedUp(std::move(found));
                   });
}

void ConnectionRelay::onLookedUp(Expected<PeerAddresses> found) {
  if (!found.ok()) {
    failGameConnect(RelayFailure::kResolveGameHost, found.status());
    return;
  }
  addresses_left_.assign(std::make_move_iterator(found->begin()),
                         std::make_move_iterator(found->end()));
  tryNextAddress();
}

void ConnectionRelay::tryNextAddress() {
  while (!addresses_left_.empty()) {
    PeerAddress address = std::move(addresses_left_.front());
    addresses_left_.pop_front();
    // A name that leads back here ("localhost", say) is found only now.
    if (refuseUnusableGame(address.name.substr(0, address.name.rfind(':'))))
      return;
    const std::uint64_t serial = connect_serial_;
    Expected<std::unique_ptr<PendingConnect>> started = network_.startConnect(
        address, [this, serial, name = address.name](
                     Expected<std::unique_ptr<ByteStream>> result) {
          if (serial == connect_serial_ && connectingGame())
            onConnectDone(name, std::move(result));
        });
    if (started.ok()) {
      pending_connect_ = std::move(*started);
      return;
    }
    last_failure_ = started.status();
    last_failure_kind_ = RelayFailure::kConnectGame;
  }
  failGameConnect(last_failure_kind_, last_failure_);
}

void ConnectionRelay::onConnectDone(
    const std::string& address, Expected<std::unique_ptr<ByteStream>> result) {
  // `done` may let go of the connect that calls it; it touches nothing
  // more after the call.
  pending_connect_.reset();
  if (!result.ok()) {
    last_failure_ = result.status();
    last_failure_kind_ = RelayFailure::kConnectGame;
    tryNextAddress();
    return;
  }
  connect_address_ = address;
  if (settings_.tls) {
    startHandshake(std::move(*result));
    return;
  }
  ui_.note(RelayNote::kGameConnected, describeGame(connect_host_, address));
  linkUp(std::move(*result));
}

void ConnectionRelay::startHandshake(std::unique_ptr<ByteStream> socket) {
  last_failure_kind_ = RelayFailure::kTlsGame;
  Expected<std::unique_ptr<TlsEngine>> engine =
      tls_.make_engine ? tls_.make_engine(connect_host_)
                       : Expected<std::unique_ptr<TlsEngine>>(
                             Status::Code::kUnavailable,
                             "TLS is not available in this build");
  if (!engine.ok()) {
    // No other address would do better.
    addresses_left_.clear();
    last_failure_ = engine.status();
    tryNextAddress();
    return;
  }
  handshaking_ = std::make_unique<TlsStream>(std::move(socket),
                                             std::move(*engine), threads_);
  // Runs only while handshaking_ holds the stream.
  handshaking_->handshake([this](Status done) { onHandshakeDone(done); });
}

void ConnectionRelay::onHandshakeDone(const Status& progress) {
  if (progress.ok()) {
    decideTrust();
    return;
  }
  handshaking_.reset();
  // A port without TLS is told as such; other failures name the handshake.
  const bool plain = progress.message().rfind(kGameAnsweredPlain, 0) == 0;
  last_failure_ =
      Status(progress.code(),
             (plain ? "" : "TLS handshake failed: ") + progress.message(),
             progress.systemError());
  last_failure_kind_ = RelayFailure::kTlsGame;
  tryNextAddress();
}

void ConnectionRelay::decideTrust() {
  const TlsEngine& engine = handshaking_->engine();
  const Status verified = engine.peerVerified();
  const std::string game = gameTrustKey(connect_host_, connect_port_);
  TrustVerdict verdict;
  if (tls_.fingerprints != nullptr) {
    verdict = decideCertificateTrust(*tls_.fingerprints, game,
                                     engine.peerCertificateDigest(), verified);
  } else if (verified.ok()) {
    verdict.kind = TrustVerdict::Kind::kAuthority;
  } else {
    verdict.message =
        "the game's certificate is not signed by a known "
        "authority (" +
        verified.message() + ")";
  }
  if (verdict.kind == TrustVerdict::Kind::kRefused) {
    refuseGame(verdict.message, verdict.fingerprint);
    return;
  }
  if (!verdict.message.empty()) {  // trusted, with a word for the player
    const std::string text = verdict.message + "\r\n";
    connecting_client_->write(text);
    ui_.reportCertificateTrusted(verdict.message);
  }
  ui_.note(RelayNote::kGameConnected,
           describeGame(connect_host_, connect_address_) + " (TLS)");
  linkUp(std::move(handshaking_));
}

void ConnectionRelay::refuseGame(const std::string& reason,
                                 const std::string& fingerprint) {
  // The game goes first, with nothing written to it but the handshake.
  handshaking_.reset();
  const std::string line =
      unreachableLine(connect_host_, connect_port_, reason);
  const std::string text = line + "\r\n";
  connecting_client_->write(text);
  abandonConnect();
  std::function<void()> trust_new;
  if (tls_.fingerprints != nullptr) {
    trust_new = [store = tls_.fingerprints,
                 game = gameTrustKey(connect_host_, connect_port_),
                 fingerprint] {
      // Nothing to tell: the player chose it, and a failure to save shows
      // as the same question at the next connection.
      store->save(game, fingerprint);
    };
  }
  ui_.reportCertificateRefused(line, std::move(trust_new));
  serveNextClient();
}

void ConnectionRelay::onConnectTimeout() {
  if (handshaking_) {
    handshaking_.reset();
    last_failure_ = Status(Status::Code::kTimedOut,
                           "the TLS handshake did not finish in time");
    last_failure_kind_ = RelayFailure::kTlsGame;
  } else if (pending_connect_) {
    pending_connect_.reset();
    last_failure_ = network_.timedOut();
    last_failure_kind_ = RelayFailure::kConnectGame;
  } else {
    last_failure_ = Status(Status::Code::kTimedOut, "no answer in time");
    last_failure_kind_ = RelayFailure::kConnectGame;
  }
  failGameConnect(last_failure_kind_, last_failure_);
}

void ConnectionRelay::failGameConnect(RelayFailure failure, const Status& why) {
  // The client hears why before it is let go.
  const std::string line =
      unreachableLine(connect_host_, connect_port_, why.message());
  const std::string text = line + "\r\n";
  connecting_client_->write(text);
  abandonConnect();  // the client is closed
  ui_.reportGameUnreachable(failure, why, line);
  serveNextClient();
}

bool ConnectionRelay::refuseUnusableGame(std::string_view host) {
  const std::optional<std::uint16_t> service_port =
      listen_socket_ ? portOfAddress(listen_socket_->localName())
                     : std::nullopt;
  const std::optional<GameServerFault> fault =
      gameServerFault(host, connect_port_, settings_.listen_address,
                      service_port.value_or(
                          static_cast<std::uint16_t>(settings_.service_port)));
  if (!fault) return false;
  const std::string line = gameServerFaultLine(
      *fault, gameTrustKey(connect_host_, connect_port_), game_server_hint_);
  const std::string text = line + "\r\n";
  connecting_client_->write(text);
  abandonConnect();  // the client is closed
  ui_.reportGameUnreachable(*fault == GameServerFault::kNoneSet
                                ? RelayFailure::kNoGameServer
                                : RelayFailure::kGameIsServicePort,
                            Status(Status::Code::kInvalidArgument, line), line);
  serveNextClient();
  return true;
}

void ConnectionRelay::abandonConnect() {
  ++connect_serial_;
  pending_connect_.reset();
  handshaking_.reset();
  connecting_client_.reset();
  addresses_left_.clear();
}

void ConnectionRelay::serveNextClient() {
  if (shuttingDown() || !listen_socket_ || connectingGame()) return;
  while (keepingLink() && !waiting_.empty()) {
    std::unique_ptr<ByteStream> next = std::move(waiting_.front());
    waiting_.pop_front();
    if (next->peerHasLeft()) continue;
    takeOver(std::move(next));
  }
  if (link_) return;
  while (!waiting_.empty()) {
    std::unique_ptr<ByteStream> next = std::move(waiting_.front());
    waiting_.pop_front();
    // One that has left gets no game connection.
    if (next->peerHasLeft() || turnedAwayFromKeptLines(*next)) continue;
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
  waiting_.clear();  // closes them
  abandonConnect();
}

void ConnectionRelay::linkUp(std::unique_ptr<ByteStream> server) {
  client_socket_ = std::move(connecting_client_);
  server_socket_ = std::move(server);
  abandonConnect();
  connected_ = true;
  ++link_serial_;
  close_grace_set_ = false;
  if (settings_.keep_link > 0) server_socket_->enableKeepAlive();
  std::optional<std::string> user = client_socket_->peerUser();
  std::string replay;
  if (!closed_replay_.empty() && user && user == link_user_) {
    replay.swap(closed_replay_);
    ++keep_serial_;  // the replay's timer has nothing left to do
  }
  link_user_ = std::move(user);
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
  // The link's own deliveries: it is alive while it calls.
  hooks.changed = [this] { afterEvent(); };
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

void ConnectionRelay::afterEvent() {
  if (!link_) return;
  link_->settle();
  if (std::optional<std::string> why = link_->finished()) {
    if (!link_->clientLinked()) {
      // The game's last text waits for the client that left it.
      closed_replay_ = kGameClosedLine;
      closed_replay_.append(link_->replay().text());
      closeKeptLink("the game closed while no client was linked");
      if (!closed_replay_.empty()) startKeepTimer();
      return;
    }
    clientLeft(*why);
    return;
  }
  if (link_->clientLinked() && link_->clientInputEnded() && !waiting_.empty()) {
    clientLeft("client closed; another client waits");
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

void ConnectionRelay::clientLeft(std::string_view why) {
  const int seconds = settings_.keep_link;
  if (seconds <= 0 || !link_->gameLinkUp() || !link_user_) {
    endLink(why);
    return;
  }
  // The client's queries go with it.
  if (runner_ != nullptr) runner_->cancel(link_serial_);
  link_->dropClient();
  client_socket_.reset();
  server_socket_->enableKeepAlive();
  kept_seconds_ = seconds;
  ui_.note(RelayNote::kGameLinkKept, std::to_string(seconds));
  startKeepTimer();
  serveNextClient();  // one already waiting takes over at once
  if (link_ && !link_->clientLinked()) afterEvent();
}

void ConnectionRelay::startKeepTimer() {
  const std::uint64_t serial = ++keep_serial_;
  const int seconds = kept_seconds_;
  threads_.postDelayed(std::chrono::seconds(seconds), [this, serial, seconds] {
    if (serial != keep_serial_) return;
    if (keepingLink()) {
      closeKeptLink("no client for " + std::to_string(seconds) + " s");
      return;
    }
    closed_replay_.clear();
  });
}

bool ConnectionRelay::sameUser(ByteStream& client) {
  const std::optional<std::string> user = client.peerUser();
  return user && link_user_ && *user == *link_user_;
}

void ConnectionRelay::takeOver(std::unique_ptr<ByteStream> client) {
  if (!sameUser(*client)) {
    // Blocking until registered, and a fresh socket takes one line at once.
    const std::string_view line = kNotOwnerLine;
    client->write(line);
    ui_.note(RelayNote::kClientNotOwner, client->peerName());
    return;  // closed with `client`; the link stays kept
  }
  const Status registered = link_->takeClient(*client);
  if (!registered.ok()) {
    ui_.reportError(RelayFailure::kRegisterSockets, registered);
    return;
  }
  ++keep_serial_;  // its timer stops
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
  if (link_ && runner_ != nullptr) runner_->cancel(link_serial_);
  // The link itself stays until closeConnections.
  if (listen_socket_) {
    listen_socket_->close();
    listen_socket_.reset();
  }
  waiting_.clear();
  abandonConnect();
  lookups_.reset();  // a look-up under way is left to end on its own
}

}  // namespace didedudu
