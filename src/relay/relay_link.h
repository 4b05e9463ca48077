// The traffic of one link: relays both directions with queues and
// backpressure, offers client text to the query processor, and writes the
// traffic log.
#ifndef DIDEDUDU_RELAY_RELAY_LINK_H_
#define DIDEDUDU_RELAY_RELAY_LINK_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/byte_queue.h"
#include "relay/line_assembler.h"
#include "relay/line_processor.h"
#include "relay/log_redaction.h"
#include "relay/mxp_negotiation.h"
#include "relay/relay_ui.h"
#include "relay/server_telnet_filter.h"
#include "relay/socket_types.h"
#include "relay/stream_socket.h"
#include "relay/traffic_log.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// Borrows both sockets (owned by the ConnectionRelay's slots) and
// everything else it is given; all outlive the link. UI thread only.
//
// Each side has a queue of what it has yet to be sent. A send takes what
// it can and the rest waits for kWritable, so nothing is lost and the
// order of replies and relayed text holds. Reading from a side stops while
// the queue it feeds reaches `bound` (or the other queue `hard_bound`) and
// resumes below it, so memory stays bounded.
//
// With `mxp` on when the link starts, the link offers MXP to the client
// and follows the option's negotiation on both sides (MxpNegotiation); the
// processor is told per line whether its reply is MXP, and `ui` gets a
// kMxpReplies note when that is first known and whenever it changes.
//
// The game's end of input (closed or broken) ends the link once what it
// sent has been delivered to the client, and so does a client connection
// that broke. A client that ends its sending in order (a half-close) has
// that end passed on to the game, once what it sent has been delivered,
// and still gets what the game sends until the game closes too. A side
// that cannot be sent to ends the link at once.
class RelayLink {
 public:
  struct Limits {
    std::size_t receive_size;
    std::size_t bound;
    std::size_t hard_bound;
  };

  RelayLink(StreamSocket& client, StreamSocket& server,
            const ProxySettings& settings, TrafficLog& log,
            LineAssembler& lines, const LineProcessor& processor, RelayUi& ui,
            Limits limits);

  // An event of one of the two sockets (already matched by id).
  void onEvent(SocketRole role, SocketEvent event);

  // A query reply for the client, in order with relayed text.
  void sendToClient(std::string_view reply);

  // After each event: updates what the sockets are watched for and
  // resumes reading where a queue has drained. True when a side still has
  // input to read without a further event; the caller then calls
  // continueReading() from a posted task.
  bool settle();
  void continueReading();

  // Why the link has finished, or nullopt while it goes on.
  std::optional<std::string> finished() const;

 private:
  struct Side {
    Side(StreamSocket* s, SocketRole r) : socket(s), role(r) {}
    StreamSocket* socket;
    SocketRole role;
    ByteQueue outgoing;
    bool input_ended = false;
    bool input_failed = false;  // ended by an error, not in order
    bool send_shut = false;     // its sending was shut down (half-close)
    bool closed_seen = false;   // kClosed came: read without waiting
    bool send_failed = false;
    bool reading = true;   // read interest as last told the socket
    bool writing = false;  // write interest as last told the socket
    bool paused = false;   // as of the last settle()
    std::string end_reason;
  };

  Side& side(SocketRole role) {
    return role == SocketRole::kClient ? client_ : server_;
  }
  bool canRead(const Side& s) const;
  bool shouldPause(const Side& s) const;
  // Receives up to `chunks` chunks; true when it stopped at that limit
  // with more possibly waiting.
  bool pull(Side& s, int chunks);
  bool pullChunks(Side& s, int chunks);
  // While a burst is read, writes only queue; the burst's end sends them.
  bool batching_ = false;
  void endInput(Side& s, const IoResult& result);
  void onClientChunk(std::string_view chunk);
  void onServerChunk(std::string_view chunk);
  // Relays what the line assembler made of client input (pieces_).
  void relayPieces();
  // A line record for the traffic log, unless the input is a secret.
  void logLine(std::string_view line);
  // The client's IAC verb MXP, as the negotiation has it.
  void relayMxpOption(std::string_view command);
  // Offers `line` to the processor with the reply form of the moment; true
  // when it is to go to the game.
  bool offerLine(std::string_view line);
  // Notes the reply form, if it differs from what was noted last.
  void noteMxpReplies();
  void write(Side& to, std::string_view bytes);
  void flush(Side& s);
  void failSend(Side& s, const IoResult& result);
  // A client that ended its sending in order: once its text has reached
  // the game, the game reads end of stream too.
  void passOnHalfClose();

  Side client_;
  Side server_;
  const ProxySettings& settings_;
  TrafficLog& log_;
  LineAssembler& lines_;
  const LineProcessor& processor_;
  RelayUi& ui_;
  const Limits limits_;
  MxpNegotiation mxp_;  // before server_filter_, which borrows it
  ServerTelnetFilter server_filter_{&mxp_};
  std::optional<bool> noted_mxp_;  // the reply form last noted
  ClientLogRedaction log_redaction_;
  bool log_secret_ = false;  // the client chunk at hand is not to be logged
  std::string buffer_;       // one receive; holds nothing between calls
  std::vector<ClientPiece> pieces_;  // likewise, for one client chunk
  // Whether the last line offered to the processor went to the game, so
  // the rest of its line end follows it.
  bool last_line_forwarded_ = true;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_LINK_H_
