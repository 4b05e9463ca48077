// The relay between the MUD client and the game server: the service
// listener, linking a client to the game, the traffic in both directions
// with its line assembly and query interception, and the traffic log.
#ifndef DIDEDUDU_RELAY_CONNECTION_RELAY_H_
#define DIDEDUDU_RELAY_CONNECTION_RELAY_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "query/clipboard.h"
#include "relay/byte_stream.h"
#include "relay/game_connector.h"
#include "relay/game_tls.h"
#include "relay/inflate_stream.h"
#include "relay/link_keeper.h"
#include "relay/listener.h"
#include "relay/network.h"
#include "relay/query_runner.h"
#include "relay/relay_link.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/socket_types.h"
#include "relay/traffic_log.h"
#include "relay/waiting_room.h"
#include "settings/proxy_settings.h"
#include "telnet/line_assembler.h"

namespace didedudu {

// The process-wide relay state: the three socket slots (`listenSocket`,
// `clientSocket`, `serverSocket`) and the flags `connected` and
// `shuttingDown`. One client is served at a time.
//
// Threads. Everything here runs on the UI thread, driven by its loop:
// the listener says when a client waits, a game connect says when it is
// done, and timers bound the connect and the link's end. Only the look-up
// of the game server runs elsewhere, on the LookupWorker, whose answer
// comes back as a posted task; `connect timeout` is one budget from the
// client's arrival that includes it, and each address found is tried in
// turn. The listener stays open while a link runs: a client that comes
// then is told to wait, in one line, and is linked when the clients before
// it are done. At most kMaxWaitingClients wait; the next is told
// kTooManyWaiting and let go. A waiting client that has left is dropped
// without a game connection.
//
// Every link ends. After the client's end of input the game is sent the
// end of sending; the link ends when the game closes, kGameCloseGrace
// after that end went out, or at once when another client comes or waits
// (so a player who reconnects at once is linked at once). A game that
// cannot be reached is reported (RelayUi::reportGameUnreachable); the
// client is told why and dropped, and the next waiting client is served.
//
// Pieces. The relay coordinates: the GameConnector reaches the game for a
// client (look-up, addresses, budget, TLS and trust), the WaitingRoom
// holds the clients that wait, the LinkKeeper knows whose a kept link is
// and keeps its time and a closed game's last lines, and the RelayLink
// carries the traffic.
//
// Stale work. Every timer is a TimerHandle held by what it is for, and a
// link's posted answers go through a PostScope revoked when its client
// goes; the connector drops the answers of a connect it has given up. So
// nothing runs for a listener, connect, link or client that is gone.
// resetListenerState forgets the clients waiting and the connect under
// way in one place.
//
// Streams. The relay and its link see every connection as a ByteStream:
// its callbacks come from the loop while the relay holds the stream, and
// destroying a stream ends them, so nothing queued for a closed
// connection reaches the next link.
//
// Keeping the game link. With `keep link` > 0 when the client leaves
// (closes, resets, or fails a send) while the game link is up, the link is
// kept for that many seconds (RelayNote::kGameLinkKept) and the game is
// not told; the timer starts again at every drop. The next client, one
// already waiting included, takes the link over if it belongs to the same
// local user as the client of the link's start (ByteStream::peerUser);
// a client of another user is told kNotOwnerLine and let go, and the link
// stays kept. After the time with no client, the link closes
// (kKeptLinkClosed "no client for N s"). A game that closes meanwhile
// ends the link; its last text waits, for the same time, for the next
// client of the same user, who gets kGameClosedLine and that text before
// its new game connection; a client of another user meanwhile is told
// kNotOwnerLine and let go, and the text and its time stay as they were.
// A link whose client's user is unknown is not kept.
//
// TLS. With `host tls` on, each game connection runs the TLS handshake
// (within the `connect timeout` budget) and the decision on the game's
// certificate (decideCertificateTrust) before it is linked; the link then
// carries plaintext over a TlsStream and knows no difference. A
// handshake that fails tries the next address; a certificate refused
// drops the game at once, before any application data, and the client
// is told why.
//
// Settings. The relay works from a copy of its own, replaced by
// applySettings; every link reads it (see RelayLink for when a change
// applies), and each query takes what it needs of it (its reply form and
// whether to copy) to the worker, by value.
//
// Owns its sockets and the look-up worker; borrows everything passed to
// the constructor, which must outlive it.
class ConnectionRelay {
 public:
  // Bytes received per call, as one chunk.
  static constexpr std::size_t kReceiveSize = 4096;
  // Reading from a side stops while the stream it feeds holds this many
  // bytes, and resumes when the stream has drained below it.
  static constexpr std::size_t kQueueBound = ByteStream::kBacklogBound;
  // The queue a side feeds only now and then (query replies to the client,
  // telnet refusals to the game) may grow to this before its reading stops.
  static constexpr std::size_t kQueueHardBound = 1024 * 1024;
  static constexpr std::size_t kMaxWaitingClients =
      WaitingRoom::kMaxWaitingClients;
  static constexpr std::chrono::milliseconds kGameCloseGrace{2000};
  // How often a compressing game's saving is noted while it is linked.
  static constexpr std::chrono::milliseconds kTextNotePeriod{5000};
  // After an accept failed (out of descriptors, say), the listener rests
  // this long, so a lasting failure is not reported on every round.
  static constexpr std::chrono::milliseconds kAcceptRetryDelay{500};
  static constexpr const char* kWaitLine = WaitingRoom::kWaitLine;
  static constexpr const char* kTooManyWaiting = WaitingRoom::kTooManyWaiting;
  static constexpr const char* kNotOwnerLine = LinkKeeper::kNotOwnerLine;
  static constexpr const char* kGameClosedLine = LinkKeeper::kGameClosedLine;

  // `settings` is copied; see applySettings.
  ConnectionRelay(const ProxySettings& settings, Network& network,
                  RelayThreads& threads, RelayUi& ui, TrafficLog& log);
  ~ConnectionRelay();  // closes every socket it holds
  ConnectionRelay(const ConnectionRelay&) = delete;
  ConnectionRelay& operator=(const ConnectionRelay&) = delete;

  // Where query lines go (borrowed, outlives the relay), and where the
  // plain copies of answers go (may be null). Until a runner is set every
  // line is relayed unchanged. UI thread.
  void setQueryRunner(QueryRunner* runner, Clipboard* clipboard) {
    runner_ = runner;
    clipboard_ = clipboard;
  }

  // The front end's TLS (borrowed pieces, see GameTls). Without it a game
  // connect with `host tls` on fails, saying TLS is not available. UI
  // thread, before the first client.
  void setGameTls(GameTls tls) { connector_.setTls(std::move(tls)); }

  // Where the player sets the game server, in the front end's words
  // ("set \"host name\" in FILE, or start with --host NAME"): the end of
  // the line a client gets when none is set or the one set is the service
  // port itself (game_server_check.h). UI thread.
  void setGameServerHint(std::string hint) {
    connector_.setGameServerHint(std::move(hint));
  }

  // The settings changed (the Settings dialog's OK): the relay and its
  // link work from `settings` from now on. A new port takes effect with
  // restartListener. UI thread.
  void applySettings(const ProxySettings& settings) { settings_ = settings; }
  const ProxySettings& settings() const { return settings_; }

  // Closes the listener and any link (and the clients waiting or being
  // connected: all the listener's state is reset in one place), opens a new
  // listener on `listen address` and `service port` and accepts on it.
  // Called at start-up and when the Settings dialog sets a port; nothing
  // restarts the listener by itself (a failed accept only pauses it), and
  // a link that ends leaves the listener as it is. On a bind failure it asks
  // RelayUi::chooseServicePortAgain and binds once more with the port then set
  // (unless the dialog itself restarted the listener, whose listener then
  // stays). Returns true when a listener is open and accepting;
  // false after an error was reported. UI thread.
  bool restartListener();

  // Shutdown comes in two steps so the caller can close the database
  // between them: beginShutdown sets `shuttingDown`, closes `listenSocket`
  // and drops a connect under way (a look-up still running is not waited
  // for);
  // closeConnections closes `clientSocket`, then `serverSocket`, without
  // flushing what is queued. After them nothing reopens. UI thread.
  void beginShutdown();
  void closeConnections();

  // State, for the tray animation and the front ends. UI thread.
  bool connected() const { return connected_; }
  bool shuttingDown() const { return shutting_down_; }
  bool hasListener() const { return listen_socket_ != nullptr; }
  // The last opening of the listener failed because the port is taken.
  bool listenPortInUse() const { return listen_port_in_use_; }
  SocketId clientSocketId() const {
    return client_socket_ ? client_socket_->id() : kNoSocket;
  }
  SocketId serverSocketId() const {
    return server_socket_ ? server_socket_->id() : kNoSocket;
  }
  // Clients told to wait, not yet linked.
  std::size_t waitingClients() const { return waiting_.size(); }
  // The key strokes collected so far (kept from one link to the next).
  const std::string& collectedKeys() const { return lines_.collectedKeys(); }

  // Clients whose game is being connected: 0 or 1.
  bool connectingGame() const { return connector_.busy(); }
  // A game link is kept with no client linked.
  bool keepingLink() const { return link_ && !link_->clientLinked(); }

 private:
  void startAccepting();
  // The listener's loop callback: a client may wait.
  void onClientArrives();
  void takeClient(std::unique_ptr<ByteStream> client);
  // Serves the next waiting client, if the relay is free: takes the kept
  // link over, or starts its game connect.
  void serveNextClient();
  // Forgets the clients waiting and the connect under way (their streams
  // close), and closes the listener and any link.
  void resetListenerState();
  void linkUp(std::unique_ptr<ByteStream> client,
              std::unique_ptr<ByteStream> server);
  RelayLink::Hooks linkHooks();
  // After each event of the link: ends the link when it has finished.
  void afterEvent();
  void endLink(std::string_view why);
  // The client has left a link that may be kept: keeps it, or ends the
  // link as always.
  void clientLeft(std::string_view why);
  // A client for the kept link: linked to it, or let go.
  void takeOver(std::unique_ptr<ByteStream> client);
  void closeKeptLink(const std::string& why);
  // Starts the game connect for `client`.
  void connectGame(std::unique_ptr<ByteStream> client);
  // The link's queries and posts stop (before its client goes).
  void stopLinkWork();

  ProxySettings settings_;
  Network& network_;
  RelayThreads& threads_;
  RelayUi& ui_;
  TrafficLog& log_;
  QueryRunner* runner_ = nullptr;
  Clipboard* clipboard_ = nullptr;
  LineAssembler lines_;
  bool shutting_down_ = false;
  bool listen_port_in_use_ = false;
  // Set by every restartListener, so one waiting for the Settings dialog
  // can tell that the dialog's OK restarted the listener itself.
  bool listener_restarted_ = false;

  std::shared_ptr<Listener> listen_socket_;
  TimerHandle accept_retry_;
  std::unique_ptr<ByteStream> client_socket_;
  std::unique_ptr<ByteStream> server_socket_;
  // The game stream's top layer (server_socket_), while a game is linked.
  InflateStream* inflate_ = nullptr;
  TimerHandle text_notes_;
  void startTextNotes();
  bool connected_ = false;
  // The traffic state of the current link; null between links.
  std::unique_ptr<RelayLink> link_;
  // The runner's name for the current link's queries (it counts links).
  std::uint64_t query_owner_ = 0;
  // Answers posted for the current link's client; revoked when it goes.
  PostScope link_posts_{threads_};
  // The link's end went out to the game: the link ends kGameCloseGrace on.
  TimerHandle close_grace_;
  WaitingRoom waiting_{ui_};
  GameConnector connector_;
  LinkKeeper keeper_{threads_, ui_};
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CONNECTION_RELAY_H_
