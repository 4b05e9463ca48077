#include "relay/game_connector.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "relay/game_address_text.h"
#include "settings/settings_check.h"
#include "tls/certificate_trust.h"
#include "tls/tls_plain_words.h"

namespace didedudu {

GameConnector::GameConnector(Network& network, RelayThreads& threads,
                             RelayUi& ui, Hooks hooks)
    : network_(network), threads_(threads), ui_(ui), hooks_(std::move(hooks)) {}

GameConnector::~GameConnector() { abandon(); }

void GameConnector::connect(std::unique_ptr<ByteStream> client,
                            const ProxySettings& settings,
                            std::uint16_t service_port) {
  ui_.note(RelayNote::kClientConnected, client->peerName());
  client_ = std::move(client);
  attempt_ = std::make_shared<Attempt>();
  host_ = settings.host_name;
  port_ = settings.host_port;
  tls_on_ = settings.tls;
  listen_address_ = settings.listen_address;
  service_port_ = service_port;
  addresses_left_.clear();
  last_failure_ = Status();
  last_failure_kind_ = RelayFailure::kConnectGame;
  if (refuseUnusableGame(host_)) return;
  budget_ = threads_.startTimer(
      std::chrono::seconds(std::clamp(settings.connect_timeout,
                                      kMinConnectTimeoutSeconds,
                                      kMaxConnectTimeoutSeconds)),
      [this] { onTimeout(); });
  if (!lookups_) {
    lookups_ = std::make_unique<LookupWorker>(
        network_.resolver(), [threads = &threads_](std::function<void()> task) {
          threads->postToUiThread(std::move(task));
        });
  }
  lookups_->lookUp(host_, std::to_string(port_),
                   [this, attempt = std::weak_ptr<Attempt>(attempt_)](
                       Expected<PeerAddresses> found) {
                     // Posted: this connector may have moved on, or gone with
                     // its owner (which stops the worker's posts first, see
                     // stop()).
                     if (attempt.expired()) return;
                     onLookedUp(std::move(found));
                   });
}

void GameConnector::onLookedUp(Expected<PeerAddresses> found) {
  if (!found.ok()) {
    fail(RelayFailure::kResolveGameHost, found.status());
    return;
  }
  addresses_left_.assign(std::make_move_iterator(found->begin()),
                         std::make_move_iterator(found->end()));
  tryNextAddress();
}

void GameConnector::tryNextAddress() {
  while (!addresses_left_.empty()) {
    PeerAddress address = std::move(addresses_left_.front());
    addresses_left_.pop_front();
    // A name that leads back here ("localhost", say) is found only now.
    if (refuseUnusableGame(address.name.substr(0, address.name.rfind(':'))))
      return;
    // Destroying the PendingConnect means `done` never runs.
    Expected<std::unique_ptr<PendingConnect>> started = network_.startConnect(
        address, [this, name = address.name](
                     Expected<std::unique_ptr<ByteStream>> result) {
          onConnectDone(name, std::move(result));
        });
    if (started.ok()) {
      pending_connect_ = std::move(*started);
      return;
    }
    last_failure_ = started.status();
    last_failure_kind_ = RelayFailure::kConnectGame;
  }
  fail(last_failure_kind_, last_failure_);
}

void GameConnector::onConnectDone(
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
  address_ = address;
  if (tls_on_) {
    startHandshake(std::move(*result));
    return;
  }
  ui_.note(RelayNote::kGameConnected, describeGame(host_, address_));
  succeed(std::move(*result));
}

void GameConnector::startHandshake(std::unique_ptr<ByteStream> socket) {
  last_failure_kind_ = RelayFailure::kTlsGame;
  Expected<std::unique_ptr<TlsEngine>> engine =
      tls_.make_engine ? tls_.make_engine(host_)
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

void GameConnector::onHandshakeDone(const Status& result) {
  if (result.ok()) {
    decideTrust();
    return;
  }
  handshaking_.reset();
  // A port without TLS is told as such; other failures name the handshake.
  const bool plain = result.message().rfind(kGameAnsweredPlain, 0) == 0;
  last_failure_ = Status(
      result.code(), (plain ? "" : "TLS handshake failed: ") + result.message(),
      result.systemError());
  last_failure_kind_ = RelayFailure::kTlsGame;
  tryNextAddress();
}

void GameConnector::decideTrust() {
  const TlsEngine& engine = handshaking_->engine();
  const Status verified = engine.peerVerified();
  const std::string game = gameTrustKey(host_, port_);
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
    client_->write(verdict.message + "\r\n");
    ui_.reportCertificateTrusted(verdict.message);
  }
  ui_.note(RelayNote::kGameConnected, describeGame(host_, address_) + " (TLS)");
  succeed(std::move(handshaking_));
}

void GameConnector::succeed(std::unique_ptr<ByteStream> game) {
  // A decompressing layer goes on top of `game` here, below the link.
  std::unique_ptr<ByteStream> client = std::move(client_);
  abandon();
  hooks_.linked(std::move(client), std::move(game));
}

void GameConnector::refuseGame(const std::string& reason,
                               const std::string& fingerprint) {
  // The game goes first, with nothing written to it but the handshake.
  handshaking_.reset();
  const std::string line = unreachableLine(host_, port_, reason);
  client_->write(line + "\r\n");
  abandon();  // the client is let go
  std::function<void()> trust_new;
  if (tls_.fingerprints != nullptr) {
    trust_new = [store = tls_.fingerprints, ui = &ui_,
                 game = gameTrustKey(host_, port_), fingerprint] {
      // The player chose it: a save that fails is told, or the same
      // question would come at the next connection without a word.
      const Status saved = store->save(game, fingerprint);
      if (!saved.ok())
        ui->reportError(
            RelayFailure::kTlsGame,
            Status(saved.code(),
                   "the new certificate could not be saved: " + saved.message(),
                   saved.systemError()));
    };
  }
  ui_.reportCertificateRefused(line, std::move(trust_new));
  hooks_.gave_up();
}

void GameConnector::onTimeout() {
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
  fail(last_failure_kind_, last_failure_);
}

void GameConnector::fail(RelayFailure failure, const Status& why) {
  // The client hears why before it is let go.
  const std::string line = unreachableLine(host_, port_, why.message());
  client_->write(line + "\r\n");
  abandon();  // the client is closed
  ui_.reportGameUnreachable(failure, why, line);
  hooks_.gave_up();
}

bool GameConnector::refuseUnusableGame(std::string_view host) {
  const std::optional<GameServerFault> fault =
      gameServerFault(host, port_, listen_address_, service_port_);
  if (!fault) return false;
  const std::string line =
      gameServerFaultLine(*fault, gameTrustKey(host_, port_), hint_);
  client_->write(line + "\r\n");
  abandon();  // the client is closed
  ui_.reportGameUnreachable(*fault == GameServerFault::kNoneSet
                                ? RelayFailure::kNoGameServer
                                : RelayFailure::kGameIsServicePort,
                            Status(Status::Code::kInvalidArgument, line), line);
  hooks_.gave_up();
  return true;
}

void GameConnector::abandon() {
  attempt_.reset();
  budget_.cancel();
  pending_connect_.reset();
  handshaking_.reset();
  client_.reset();
  addresses_left_.clear();
}

void GameConnector::stop() {
  abandon();
  lookups_.reset();  // a look-up under way is left to end on its own
}

}  // namespace didedudu
