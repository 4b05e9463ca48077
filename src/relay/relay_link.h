// The traffic of one link: relays both directions with queues and
// backpressure, offers client text to the query processor, and writes the
// traffic log.
#ifndef DIDEDUDU_RELAY_RELAY_LINK_H_
#define DIDEDUDU_RELAY_RELAY_LINK_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/clipboard.h"
#include "relay/byte_stream.h"
#include "relay/client_stand_in.h"
#include "relay/log_redaction.h"
#include "relay/query_runner.h"
#include "relay/query_sequencer.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/replay_buffer.h"
#include "relay/socket_types.h"
#include "relay/traffic_log.h"
#include "settings/proxy_settings.h"
#include "telnet/line_assembler.h"
#include "telnet/mxp_negotiation.h"
#include "telnet/server_telnet_filter.h"

namespace didedudu {

// Borrows both streams (owned by the ConnectionRelay's slots) and
// everything else it is given; all outlive the link. UI thread only.
//
// Backpressure: a side is frozen while the stream it feeds has `bound`
// bytes waiting (or its own stream `hard_bound`), and thawed once that
// stream says it drained; so memory stays bounded and nothing is lost.
// What a stream hands up is handled `receive_size` bytes at a time, as
// if it had come so; the rest of a delivery waits here while the side is
// held back by the queries.
//
// With `mxp` on when the link starts, the link offers MXP to the client
// and follows the option's negotiation on both sides (MxpNegotiation); the
// processor is told per line whether its reply is MXP, and `ui` gets a
// kMxpReplies note when that is first known and when it changes, at most
// once a second (the form it has when the second ends follows then). `mxp`
// turned off applies at once; turned on, from the next link, which offers
// it.
//
// Queries. A line the line assembler calls a query goes to the query
// worker (Hooks::query) as a QueryRequest and the link goes on relaying:
// game text never waits for an answer. The QuerySequencer keeps the order:
// answers reach the client in the order of their lines, and what the
// client sends the game after a query line waits until that query is
// answered (MXP option commands do not). No query line is refused: while
// QuerySequencer::kReadingPausesAt queries wait, the client is not read.
//
// The game's end of input (closed or broken) ends the link once what it
// sent has been delivered to the client; a client connection that broke
// ends it once what the client sent has reached the game. A client that
// ends its sending in order (a half-close) has that end passed on to the
// game, once what it sent has been delivered, and still gets what the
// game sends until the game closes too. A game's stream that ends with
// kCorruption (compressed text that cannot be read) gives the client
// kDamagedLine first, or the replay when no client is linked.
//
// Keeping the game link (`keep link` > 0, read when it matters). A client
// that ends its sending in order stays linked: the game is not told, and
// the client is sent IAC NOP now and then so that its closing shows as a
// failed send. The relay then calls dropClient(): the client's stand-in
// (ClientStandIn) answers the game's negotiation and keeps its text until
// takeClient() links the next client, which gets the telnet state in
// force, a line on what arrived, and that text first. Only a client that
// took over has its repeated option answers left out; with keep link 0
// every byte passes as it did.
class RelayLink {
 public:
  struct Limits {
    std::size_t receive_size;
    std::size_t bound;
    std::size_t hard_bound;
  };
  // How the link reaches the relay's loop. Tasks and answers run on the
  // UI thread only while this link lives.
  struct Hooks {
    // Sends a query to the worker; `done` gets its answer. Empty: there
    // is no query processor, and every line goes to the game.
    std::function<void(QueryRequest, std::function<void(QueryAnswer)>)> query;
    // Runs `task` after `delay` unless the handle goes first (the link
    // holds it, so nothing runs after the link). Empty: notes are not
    // thinned out and a client that ended is not probed.
    std::function<TimerHandle(std::chrono::milliseconds, std::function<void()>)>
        later;
    // Called after each delivery of a stream's and each task or answer of
    // the link, as its last act: the relay looks at finished() and the
    // like, and may destroy the link.
    std::function<void()> changed;
  };

  // What the client gets when the game's stream ends with kCorruption (its
  // compressed text is damaged), before the link ends.
  static constexpr char kDamagedLine[] =
      "DideduDU: the game's compressed text is damaged; game link closed\r\n";
  static constexpr std::chrono::milliseconds kMxpNotePeriod{1000};

  // `settings` are the relay's copy, read at every use (command words and
  // switches); `clipboard` (may be null) gets the plain copy of each
  // answer that asks for one, on the UI thread.
  // `prelude` is sent to the client before anything else (the last text
  // of a game that closed while no client was linked).
  // Nothing is read before start().
  RelayLink(ByteStream& client, ByteStream& server,
            const ProxySettings& settings, TrafficLog& log,
            LineAssembler& lines, RelayUi& ui, Limits limits, Hooks hooks,
            Clipboard* clipboard, std::string prelude = std::string());

  // Starts both streams with this link's callbacks: the client's first.
  // Fails, with the stream's reason, when one could not be started.
  Status start();

  // The client's input has ended (in order or not).
  bool clientInputEnded() const { return client_.input_ended; }
  // The game has been sent the end of the client's input.
  bool gameToldEnd() const { return server_.send_shut; }
  // The client's stream says its peer has gone, its end perhaps unread.
  bool clientHasLeft() const {
    return client_linked_ && client_.stream->peerHasLeft();
  }

  // Freezes and thaws the sides as their sinks' backlogs say, handles
  // what was held, and passes on a half-close. The relay calls it after
  // each task or answer of the link.
  void settle();

  // Why the link has finished, or nullopt while it goes on. Without a
  // client it finishes only with the game.
  std::optional<std::string> finished() const;

  // The game can still be read from and sent to, and has not been told
  // the client's end.
  bool gameLinkUp() const;
  bool clientLinked() const { return client_linked_; }

  // The client has gone and the game link is kept: from now on the link
  // stands in for the client. The caller closes the client's stream
  // after this call; the link no longer touches it. What the client left
  // unfinished, its key strokes, its queries and what it had yet to be
  // sent are dropped.
  void dropClient();
  // `client` (borrowed like the first) takes over the kept link; it is
  // started here, and a failure to start it is returned (the link stays
  // kept). See the class comment for what it is sent first.
  Status takeClient(ByteStream& client);
  // What the game sent while no client was linked.
  const ReplayBuffer& replay() const { return stand_in_.replay(); }

  static constexpr std::chrono::milliseconds kClientProbePeriod{500};

 private:
  struct Side {
    Side(ByteStream* s, SocketRole r) : stream(s), role(r) {}
    ByteStream* stream;
    SocketRole role;
    bool input_ended = false;
    bool input_failed = false;  // ended by an error, not in order
    bool send_shut = false;     // its sending was shut down (half-close)
    bool broken = false;        // nothing more can be sent to it
    bool frozen = false;        // as last told the stream
    std::string end_reason;
    // Delivered and not yet handled: the rest of a delivery that came
    // while the side was held back.
    std::string held;
    std::optional<Status> end_after_held;
  };

  Side& side(SocketRole role) {
    return role == SocketRole::kClient ? client_ : server_;
  }
  Side& other(const Side& s) { return &s == &client_ ? server_ : client_; }
  ByteStream::Callbacks callbacksFor(Side& s);
  bool canRead(const Side& s) const;
  bool shouldPause(const Side& s) const;
  void onData(Side& s, std::string_view bytes);
  // Handles `bytes` a chunk at a time while the side may read; keeps the
  // rest in s.held.
  void handle(Side& s, std::string_view bytes);
  void onEnd(Side& s, const Status& end);
  // Applies an end that waited behind held bytes.
  void applyEnd(Side& s, const Status& end);
  // The relay's look (Hooks::changed, which settles), or settle(); the
  // last act of every stream callback.
  void afterDelivery();
  std::size_t backlog(const Side& s) const {
    return s.stream != nullptr ? s.stream->backlog() : 0;
  }
  void endInput(Side& s, const Status& failure);
  void onClientChunk(std::string_view chunk);
  void onServerChunk(std::string_view chunk);
  // Relays what the line assembler made of client input (pieces_).
  void relayPieces();
  // A line record for the traffic log, unless the input is a secret.
  void logLine(std::string_view line);
  // The client's IAC verb MXP, as the negotiation has it.
  void relayMxpOption(std::string_view command);
  // A query line of the client, to the query worker. `key_line`: its
  // bytes went to the game already.
  void offerQuery(const ClientPiece& piece, bool key_line);
  // Client output for the game: behind the queries that wait, if any.
  void toGame(std::string_view bytes);
  // Sends what no longer waits for an answer, in order.
  void drainAnswers();
  // The `mxp` setting as this link follows it: on only if it was on when
  // the link started.
  bool mxpSetting() const { return settings_.mxp && mxp_at_start_; }
  // Notes the reply form, if it differs from what was noted last, unless a
  // note went out less than kMxpNotePeriod ago.
  void noteMxpReplies();
  void write(Side& to, std::string_view bytes);
  // A client that ended its sending in order: once its text has reached
  // the game, the game reads end of stream too.
  void passOnHalfClose();

  Side client_;
  Side server_;
  const ProxySettings& settings_;
  TrafficLog& log_;
  LineAssembler& lines_;
  RelayUi& ui_;
  const Limits limits_;
  const Hooks hooks_;
  Clipboard* const clipboard_;
  const bool mxp_at_start_;
  std::string prelude_;     // until start()
  MxpNegotiation mxp_;      // before server_filter_, which borrows it
  ClientStandIn stand_in_;  // likewise
  ServerTelnetFilter server_filter_{&mxp_, stand_in_.record()};
  // The game's first bytes, while they may still be a TLS record's start
  // on a link without TLS (then the player is told once to turn TLS on).
  std::string game_head_;
  bool game_head_done_ = false;
  bool game_speaks_tls_ = false;
  // The client's side has written to the game (see endInput).
  bool wrote_to_game_ = false;
  bool client_linked_ = true;
  // Sends IAC NOP to a client that ended its sending, while keep link is
  // on, so that its closing is found; the timer of the next one.
  void probeClient();
  TimerHandle probe_;
  bool keepLink() const { return settings_.keep_link > 0; }
  std::optional<bool> noted_mxp_;  // the reply form last noted
  ClientLogRedaction log_redaction_;
  bool mxp_note_quiet_ = false;  // a note went out within the period
  TimerHandle mxp_note_timer_;   // the period's end

  QuerySequencer queries_;
  bool log_secret_ = false;  // the client chunk at hand is not to be logged
  std::vector<ClientPiece> pieces_;  // likewise, for one client chunk
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_LINK_H_
