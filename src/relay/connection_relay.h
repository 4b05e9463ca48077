// The relay between the MUD client and the game server: the service
// listener, the connection procedure, the traffic in both directions with
// its line assembly and query interception, and the traffic log.
#ifndef DIDEDUDU_RELAY_CONNECTION_RELAY_H_
#define DIDEDUDU_RELAY_CONNECTION_RELAY_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "query/reply_sink.h"
#include "relay/line_assembler.h"
#include "relay/line_processor.h"
#include "relay/listener.h"
#include "relay/network.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/socket_types.h"
#include "relay/stream_socket.h"
#include "relay/traffic_log.h"
#include "settings/proxy_settings.h"

namespace didedudu {

class RelayLink;
struct ConnectionJob;
struct PendingLink;

// The process-wide relay state: the three socket slots (`listenSocket`,
// `clientSocket`, `serverSocket`) and the flags `connected` and
// `shuttingDown`. One client is served at a time.
//
// Threads. Everything here runs on the UI thread except the connection
// procedure, which restartListener starts on a connection thread
// (RelayThreads). That procedure accepts one client, looks up and connects
// the game server, and posts the two connections to the UI thread
// (RelayThreads::postToUiThread), where the relay stores them in its
// slots, sets `connected` and registers both for events. A failure is
// reported on the connection thread (RelayUi::reportError, which may
// block it like an error box), the waiting client is then dropped, and
// the same thread goes on accepting on the same listener: the successor.
//
// Stale work. Each opening of the listener starts a new generation. A
// procedure whose listener has been replaced, or that finds
// `shuttingDown` set, ends without a message and without its client; a
// link it posts for an old generation is closed unused. So a
// restartListener while a procedure waits in accept leaves exactly one
// procedure, on the new listener.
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
// Owns its sockets; borrows everything passed to the constructor, which
// must outlive it and every connection thread it started.
class ConnectionRelay : public ReplySink {
 public:
  // Bytes received per call, as one chunk.
  static constexpr std::size_t kReceiveSize = 4096;
  // Reading from a side stops while the queue it feeds holds this many
  // bytes, and resumes when the queue has drained below it.
  static constexpr std::size_t kQueueBound = 256 * 1024;
  // The queue a side feeds only now and then (query replies to the client,
  // telnet refusals to the game) may grow to this before its reading stops.
  static constexpr std::size_t kQueueHardBound = 1024 * 1024;

  ConnectionRelay(const ProxySettings& settings, Network& network,
                  RelayThreads& threads, RelayUi& ui, TrafficLog& log);
  ~ConnectionRelay() override;  // closes every socket it holds
  ConnectionRelay(const ConnectionRelay&) = delete;
  ConnectionRelay& operator=(const ConnectionRelay&) = delete;

  // Where client text goes before it is relayed. Until one is set all text
  // is relayed unchanged.
  void setLineProcessor(LineProcessor processor) {
    processor_ = std::move(processor);
  }

  // Closes the listener and any link (or client being connected), opens a
  // new listener on `listen address` and `service port` and starts a
  // connection procedure on it. On a bind failure it asks
  // RelayUi::chooseServicePortAgain and binds once more with the port then
  // set (unless the dialog itself restarted the listener, whose listener
  // then stays). Returns true when a listener is open and a procedure
  // waits on it; false after an error was reported. UI thread.
  bool restartListener();

  // A socket event from the driver, UI thread. See the class comment.
  void onClientSocketEvent(SocketId socket, SocketEvent event);
  void onServerSocketEvent(SocketId socket, SocketEvent event);

  // Shutdown comes in two steps so the caller can close the database
  // between them: beginShutdown sets `shuttingDown` and closes
  // `listenSocket` (a procedure waiting for a client ends silently);
  // closeConnections closes `clientSocket`, then `serverSocket`, without
  // flushing what is queued. After them nothing reopens. UI thread.
  void beginShutdown();
  void closeConnections();

  // ReplySink: a query reply for the client, queued in order with the text
  // relayed from the game. Dropped when there is no link. UI thread,
  // during processLine.
  void sendToClient(std::string_view reply) override;

  // State, for the tray animation and the front ends. UI thread.
  bool connected() const { return connected_; }
  bool shuttingDown() const { return shared_->shutting_down.load(); }
  bool hasListener() const { return listen_socket_ != nullptr; }
  SocketId clientSocketId() const;
  SocketId serverSocketId() const;
  // The key strokes collected so far (kept from one link to the next).
  const std::string& lineBuffer() const { return lines_.buffer(); }

  // What the relay shares with its connection threads; they keep it alive.
  struct SharedState {
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> shutting_down{false};
  };

 private:
  friend struct ConnectionJob;

  void startConnectionProcedure();
  void onLinkReady(const std::shared_ptr<PendingLink>& pending);
  void endLink(std::string_view why);
  // After each event: ends the link when it has finished.
  void afterEvent();
  void continueLink(std::uint64_t serial);

  const ProxySettings& settings_;
  Network& network_;
  RelayThreads& threads_;
  RelayUi& ui_;
  TrafficLog& log_;
  LineProcessor processor_;
  LineAssembler lines_;
  std::shared_ptr<SharedState> shared_ = std::make_shared<SharedState>();

  std::shared_ptr<Listener> listen_socket_;
  std::unique_ptr<StreamSocket> client_socket_;
  std::unique_ptr<StreamSocket> server_socket_;
  bool connected_ = false;
  // The traffic state of the current link; null between links.
  std::unique_ptr<RelayLink> link_;
  // Counts links, so a posted continuation finds out whether its link is
  // still the current one.
  std::uint64_t link_serial_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CONNECTION_RELAY_H_
