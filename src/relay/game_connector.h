// Reaching the game for one client: the look-up, each address in turn
// under the connect budget, and with `host tls` the handshake and the
// decision on the game's certificate.
#ifndef DIDEDUDU_RELAY_GAME_CONNECTOR_H_
#define DIDEDUDU_RELAY_GAME_CONNECTOR_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "relay/byte_stream.h"
#include "relay/game_server_check.h"
#include "relay/game_tls.h"
#include "relay/lookup_worker.h"
#include "relay/network.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/tls_stream.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// One connect at a time. Borrows what it is given (all outlive it); owns
// the client while it connects, the look-up worker (made at the first
// connect) and whatever the attempt under way holds. UI thread only.
//
// `connect timeout` is one budget from the client's arrival (connect())
// that includes the look-up and, over TLS, the handshake; each address
// found is tried in turn, and a handshake that fails tries the next one
// too. The outcome comes once, from the loop, never inside connect():
//  - `linked` with the client and the game's stream, both quiet (the
//    TLS stream handshaken, the game's certificate trusted). The game's
//    stack is built here, bottom up: the TCP stream, TLS over it when
//    `host tls` is on, then the place where a decompressing layer goes,
//    so that everything above sees plain telnet.
//  - `gave_up`, after the client was sent the one line that says why
//    ("DideduDU: cannot reach ...") and let go, and the failure reported
//    (RelayUi::reportGameUnreachable, or reportCertificateRefused for a
//    certificate that changed, which the game never gets a byte after).
//    A certificate trusted on first use is told to the client and the
//    RelayUi before `linked`.
// abandon() drops the connect under way: nothing of it runs afterwards.
class GameConnector {
 public:
  struct Hooks {
    std::function<void(std::unique_ptr<ByteStream> client,
                       std::unique_ptr<ByteStream> game)>
        linked;
    std::function<void()> gave_up;
  };

  GameConnector(Network& network, RelayThreads& threads, RelayUi& ui,
                Hooks hooks);
  ~GameConnector();
  GameConnector(const GameConnector&) = delete;
  GameConnector& operator=(const GameConnector&) = delete;

  // The front end's TLS; without it a connect with `host tls` on fails,
  // saying TLS is not available.
  void setTls(GameTls tls) { tls_ = std::move(tls); }

  // Where the player sets the game server, in the front end's words: the
  // end of the line a client gets when none is set or the one set is the
  // service port itself (game_server_check.h).
  void setGameServerHint(std::string hint) { hint_ = std::move(hint); }

  // Connects the game of `settings` (copied as they are now) for
  // `client`; `service_port` is the port the listener took. A game that
  // cannot be one (none set, or the service port, checked on the name
  // and on each address found) gives up at once. Not while busy().
  void connect(std::unique_ptr<ByteStream> client,
               const ProxySettings& settings, std::uint16_t service_port);
  bool busy() const { return client_ != nullptr; }
  // Whether the client of the connect under way has hung up (its stream
  // is quiet until linked, so only asking tells).
  bool clientHasLeft() const { return client_ && client_->peerHasLeft(); }
  // Drops the connect under way and closes its client, without a word.
  void abandon();
  // For shutdown: abandons, and lets a look-up under way end on its own.
  void stop();

 private:
  // What the attempt under way is for: its answers check it is still the
  // one they were made for.
  struct Attempt {};

  void onLookedUp(Expected<PeerAddresses> found);
  void tryNextAddress();
  void onConnectDone(const std::string& address,
                     Expected<std::unique_ptr<ByteStream>> result);
  void onTimeout();
  void startHandshake(std::unique_ptr<ByteStream> socket);
  void onHandshakeDone(const Status& result);
  void decideTrust();
  void refuseGame(const std::string& reason, const std::string& fingerprint);
  void fail(RelayFailure failure, const Status& why);
  // Gives up when `host` at the port set cannot be the game; true when it
  // did.
  bool refuseUnusableGame(std::string_view host);
  // Hands over the client and the game's stack.
  void succeed(std::unique_ptr<ByteStream> game);

  Network& network_;
  RelayThreads& threads_;
  RelayUi& ui_;
  const Hooks hooks_;
  GameTls tls_;
  std::unique_ptr<LookupWorker> lookups_;
  // The connect under way: its client, what it was started with, the
  // addresses left, the attempt running and the last failure.
  std::unique_ptr<ByteStream> client_;
  std::shared_ptr<Attempt> attempt_;
  std::string host_;
  std::int32_t port_ = 0;
  bool tls_on_ = false;
  std::string listen_address_;
  std::uint16_t service_port_ = 0;
  std::string hint_ = kDefaultGameServerHint;
  std::deque<PeerAddress> addresses_left_;
  std::unique_ptr<PendingConnect> pending_connect_;
  std::string address_;  // the game's address (text) once connected
  std::unique_ptr<TlsStream> handshaking_;
  TimerHandle budget_;
  Status last_failure_;
  RelayFailure last_failure_kind_ = RelayFailure::kConnectGame;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_GAME_CONNECTOR_H_
