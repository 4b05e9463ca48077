// The relay between the MUD client and the game server: the service
// listener, the connection procedure, the traffic in both directions with
// its line assembly and query interception, and the traffic log.
#ifndef DIDEDUDU_RELAY_CONNECTION_RELAY_H_
#define DIDEDUDU_RELAY_CONNECTION_RELAY_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "query/clipboard.h"
#include "telnet/line_assembler.h"
#include "relay/listener.h"
#include "relay/network.h"
#include "relay/query_runner.h"
#include "relay/relay_link.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/socket_types.h"
#include "relay/stream_socket.h"
#include "relay/traffic_log.h"
#include "settings/proxy_settings.h"

namespace didedudu {

struct AcceptJob;
struct GameConnectJob;
struct PendingLink;

// The process-wide relay state: the three socket slots (`listenSocket`,
// `clientSocket`, `serverSocket`) and the flags `connected` and
// `shuttingDown`. One client is served at a time.
//
// Threads. Everything here runs on the UI thread except the blocking
// steps, which run on connection threads (RelayThreads): an acceptor takes
// clients from the listener for as long as it is open, and for each client
// in turn a game connector looks up and connects the game server. They
// post their results to the UI thread (RelayThreads::postToUiThread).
// The listener stays open while a link runs: a client that comes then is
// told to wait, in one line, and is linked when the clients before it are
// done. At most kMaxWaitingClients wait; the next is told kTooManyWaiting
// and let go. A waiting client that has left is dropped without a game
// connection.
//
// Every link ends. After the client's end of input the game is sent the
// end of sending; the link ends when the game closes, kGameCloseGrace
// after that end went out, or at once when another client comes or waits
// (so a player who reconnects at once is linked at once). A game that cannot be
// reached is reported (RelayUi:: reportGameUnreachable, on the connector's
// thread, which it may block like an error box); the client is told why and
// dropped, and the next waiting client is served.
//
// Stale work. Each opening of the listener starts a new generation. A
// thread whose listener has been replaced, or that finds `shuttingDown`
// set, ends without a message; a client or link it posts for an old
// generation is closed unused. So a restartListener leaves exactly one
// acceptor, on the new listener.
//
// Events. The driver calls onClientSocketEvent / onServerSocketEvent with
// the id of the socket the event came from; an event whose id is not that
// of the current `clientSocket` / `serverSocket` is dropped, so an event
// queued for a closed connection never touches the next link. (A Windows
// driver may use the SOCKET value as the id even though Winsock reuses
// values: the link is handed over and registered by a task posted after
// every event of the previous link, so those events are all handled, and
// dropped, before a new socket can carry the same value.)
//
// Settings. The relay works from a copy of its own, replaced by
// applySettings; every link reads it (see RelayLink for when a change
// applies), and each query takes its own copy to the worker.
//
// Owns its sockets; borrows everything passed to the constructor, which
// must outlive it and every connection thread it started.
class ConnectionRelay {
 public:
  // Bytes received per call, as one chunk.
  static constexpr std::size_t kReceiveSize = 4096;
  // Reading from a side stops while the queue it feeds holds this many
  // bytes, and resumes when the queue has drained below it.
  static constexpr std::size_t kQueueBound = 256 * 1024;
  // The queue a side feeds only now and then (query replies to the client,
  // telnet refusals to the game) may grow to this before its reading stops.
  static constexpr std::size_t kQueueHardBound = 1024 * 1024;
  static constexpr std::size_t kMaxWaitingClients = 64;
  static constexpr std::chrono::milliseconds kGameCloseGrace{2000};
  static constexpr char kWaitLine[] =
      "DideduDU: another client is connected; you will be connected when it "
      "leaves.\r\n";
  static constexpr char kTooManyWaiting[] =
      "DideduDU: too many clients waiting\r\n";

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

  // The settings changed (the Settings dialog's OK): the relay and its
  // link work from `settings` from now on. A new port takes effect with
  // restartListener. UI thread.
  void applySettings(const ProxySettings& settings) { settings_ = settings; }
  const ProxySettings& settings() const { return settings_; }

  // Closes the listener and any link (and the clients waiting or being
  // connected: all the listener's state is reset in one place), opens a new
  // listener on `listen address` and `service port` and starts an acceptor on
  // it. Only a change of port or an error calls for this; a link that ends
  // leaves the listener as it is. On a bind failure it asks
  // RelayUi::chooseServicePortAgain and binds once more with the port then set
  // (unless the dialog itself restarted the listener, whose listener then
  // stays). Returns true when a listener is open and an acceptor waits on it;
  // false after an error was reported. UI thread.
  bool restartListener();

  // A socket event from the driver, UI thread. See the class comment.
  void onClientSocketEvent(SocketId socket, SocketEvent event);
  void onServerSocketEvent(SocketId socket, SocketEvent event);

  // Shutdown comes in two steps so the caller can close the database
  // between them: beginShutdown sets `shuttingDown` and closes
  // `listenSocket` (an acceptor waiting for a client ends silently);
  // closeConnections closes `clientSocket`, then `serverSocket`, without
  // flushing what is queued. After them nothing reopens. UI thread.
  void beginShutdown();
  void closeConnections();

  // State, for the tray animation and the front ends. UI thread.
  bool connected() const { return connected_; }
  bool shuttingDown() const { return shared_->shutting_down.load(); }
  bool hasListener() const { return listen_socket_ != nullptr; }
  // The last opening of the listener failed because the port is taken.
  bool listenPortInUse() const { return listen_port_in_use_; }
  SocketId clientSocketId() const;
  SocketId serverSocketId() const;
  // Clients told to wait, not yet linked.
  std::size_t waitingClients() const { return waiting_.size(); }
  // The key strokes collected so far (kept from one link to the next).
  const std::string& lineBuffer() const { return lines_.buffer(); }

  // What the relay shares with its connection threads; they keep it alive.
  struct SharedState {
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> shutting_down{false};
  };

 private:
  friend struct AcceptJob;
  friend struct GameConnectJob;

  void startAcceptor();
  // Posted by the connection threads; see the class comment.
  void onClientAccepted(const std::shared_ptr<PendingLink>& pending);
  void onGameConnected(const std::shared_ptr<PendingLink>& pending);
  void onGameFailed(const std::shared_ptr<PendingLink>& pending);
  bool isStale(const PendingLink& pending) const;
  // Starts connecting the game for the next waiting client, if the relay
  // is free; otherwise, or with none waiting, does nothing.
  void serveNextClient();
  void connectGameFor(std::shared_ptr<PendingLink> pending);
  // Forgets the clients waiting and the connect under way (their
  // sockets close; a connect job still running finds itself stale).
  void resetListenerState();
  // Drops the waiting clients that have left.
  void pruneWaiting();
  void endLink(std::string_view why);
  RelayLink::Hooks linkHooks();
  // After each event: ends the link when it has finished.
  void afterEvent();
  void continueLink(std::uint64_t serial);

  ProxySettings settings_;
  Network& network_;
  RelayThreads& threads_;
  RelayUi& ui_;
  TrafficLog& log_;
  QueryRunner* runner_ = nullptr;
  Clipboard* clipboard_ = nullptr;
  LineAssembler lines_;
  std::shared_ptr<SharedState> shared_ = std::make_shared<SharedState>();

  std::shared_ptr<Listener> listen_socket_;
  std::unique_ptr<StreamSocket> client_socket_;
  std::unique_ptr<StreamSocket> server_socket_;
  bool connected_ = false;
  // The traffic state of the current link; null between links.
  std::unique_ptr<RelayLink> link_;
  // A client whose game is being connected (it is not in waiting_).
  bool connecting_ = false;
  // Clients accepted while another was linked or being connected, in the
  // order they came; each has been told to wait.
  std::deque<std::shared_ptr<PendingLink>> waiting_;
  // Counts links, so a posted continuation finds out whether its link is
  // still the current one.
  std::uint64_t link_serial_ = 0;
  // The link's end went out to the game and its grace timer is set.
  bool close_grace_set_ = false;
  bool listen_port_in_use_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CONNECTION_RELAY_H_
