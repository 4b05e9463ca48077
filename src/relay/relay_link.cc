#include "relay/relay_link.h"

#include <algorithm>
#include <utility>

#include "query/command_words.h"

namespace didedudu {
namespace {

// Chunks read in one go when a side is read without an event (after its
// queue drained, or after it closed); the rest follows in a posted task,
// so one busy side cannot hold up the UI thread.
constexpr int kBurstChunks = 16;

const char* sideName(SocketRole role) {
  return role == SocketRole::kClient ? "client" : "game";
}

}  // namespace

RelayLink::RelayLink(StreamSocket& client, StreamSocket& server,
                     const ProxySettings& settings, TrafficLog& log,
                     LineAssembler& lines, RelayUi& ui, Limits limits,
                     Hooks hooks, Clipboard* clipboard, std::string prelude)
    : client_(&client, SocketRole::kClient),
      server_(&server, SocketRole::kServer),
      settings_(settings),
      log_(log),
      lines_(lines),
      ui_(ui),
      limits_(limits),
      hooks_(std::move(hooks)),
      clipboard_(clipboard),
      mxp_at_start_(settings.mxp) {
  lines_.startStream();
  client_watch_.startClient(/*took_over=*/false);
  write(client_, prelude);
  write(client_, mxp_.start(settings_.mxp));
  // Off is known at once; on waits for the client's answer or first line.
  if (!settings_.mxp) noteMxpReplies();
}

void RelayLink::onEvent(SocketRole role, SocketEvent event) {
  Side& s = side(role);
  switch (event) {
    case SocketEvent::kReadable:
      pull(s, kBurstChunks);
      break;
    case SocketEvent::kWritable:
      flush(s);
      break;
    case SocketEvent::kClosed:
      s.closed_seen = true;
      pull(s, kBurstChunks);  // settle() asks for the rest
      break;
  }
}

bool RelayLink::canRead(const Side& s) const {
  if (&s == &client_ && !client_linked_) return false;
  return !s.input_ended && !s.send_failed && !shouldPause(s);
}

bool RelayLink::shouldPause(const Side& s) const {
  // A side feeds mainly the other side's queue (relayed text), and now and
  // then its own (query replies to the client, refusals to the game).
  const Side& o = &s == &client_ ? server_ : client_;
  // Client output held behind queries counts as queued for the game.
  if (&s == &client_ && queries_.full(limits_.bound)) return true;
  return o.outgoing.size() >= limits_.bound ||
         s.outgoing.size() >= limits_.hard_bound;
}

bool RelayLink::pull(Side& s, int chunks) {
  // The chunks of one burst are sent together: one send for many receives
  // is what keeps bulk traffic at the speed of the loopback. Each chunk is
  // still handled on its own, as it arrived.
  batching_ = true;
  bool more = pullChunks(s, chunks);
  batching_ = false;
  for (Side* t : {&client_, &server_}) flush(*t);
  return more && canRead(s);
}

bool RelayLink::pullChunks(Side& s, int chunks) {
  for (int i = 0; i < chunks; ++i) {
    if (!canRead(s)) return false;
    if (!holdsReceived(s)) {
      // A whole burst in one system call when that much is waiting.
      s.received.resize(limits_.receive_size * kBurstChunks);
      Expected<std::size_t> r =
          s.socket->receive(s.received.data(), s.received.size());
      s.received_at = 0;
      s.received_end = r.ok() ? *r : 0;
      if (s.received_end == 0) {
        endPull(s, r.status());
        return false;
      }
    }
    // The chunk as a receive of receive_size bytes would have taken it.
    const std::string_view chunk(
        s.received.data() + s.received_at,
        std::min(limits_.receive_size, s.received_end - s.received_at));
    s.received_at += chunk.size();
    if (s.role == SocketRole::kClient)
      onClientChunk(chunk);
    else
      onServerChunk(chunk);
  }
  return canRead(s);
}

void RelayLink::endPull(Side& s, const Status& failure) {
  if (failure.is(Status::Code::kWouldBlock)) {
    // After kClosed everything the peer sent is already here.
    if (s.closed_seen) endInput(s, Status());
    return;
  }
  endInput(s, failure);  // end of stream (ok) or a broken connection
}

void RelayLink::endInput(Side& s, const Status& failure) {
  if (s.role == SocketRole::kClient && !s.input_ended) {
    if (!keepLink()) {
      // An unfinished line that was held back still goes to the game.
      lines_.finish(&pieces_);
      relayPieces();
    } else if (failure.ok() && !probing_) {
      // Kept for the next client, or dropped with this one (dropClient).
      probing_ = true;
      probeClient(client_serial_);
    }
  }
  s.input_ended = true;
  s.input_failed = !failure.ok();
  if (!s.end_reason.empty()) return;
  s.end_reason = s.input_failed
                     ? std::string(sideName(s.role)) +
                           " connection lost (error " +
                           std::to_string(failure.systemError()) + ")"
                     : std::string(sideName(s.role)) + " closed";
}

void RelayLink::onClientChunk(std::string_view chunk) {
  // While the game echoes, the player is typing a password: it is relayed,
  // but never logged, collected or looked at as a query.
  const bool hidden = server_filter_.gameEchoes();
  pieces_.clear();
  lines_.feed(chunk, !hidden && hooks_.query != nullptr, settings_, &pieces_);
  if (settings_.masslog) {
    // A line typed after a password prompt is a secret too, even when the
    // game leaves echo on; it is relayed and looked at, but never logged.
    std::string record = log_redaction_.clientRecord(chunk, hidden);
    // Key strokes are logged as the line they make.
    if (!lines_.tookKeys()) log_.append(kClientRecordPrefix, record);
    log_secret_ = log_redaction_.lastChunkSecret();
  }
  relayPieces();
}

void RelayLink::relayPieces() {
  for (const ClientPiece& piece : pieces_) {
    switch (piece.kind) {
      case ClientPiece::Kind::kForward: {
        std::string passed;
        client_watch_.feed(piece.bytes, &passed);
        toGame(passed);
        break;
      }
      case ClientPiece::Kind::kLine:
        logLine(piece.bytes);
        noteMxpReplies();
        toGame(piece.bytes);
        break;
      case ClientPiece::Kind::kQuery:
        logLine(piece.bytes);
        offerQuery(piece, /*key_line=*/false);
        break;
      case ClientPiece::Kind::kKeyLine:
        logLine(piece.bytes);
        noteMxpReplies();
        break;
      case ClientPiece::Kind::kKeyQuery:
        logLine(piece.bytes);
        // Its key strokes have gone to the game one by one already.
        offerQuery(piece, /*key_line=*/true);
        break;
      case ClientPiece::Kind::kMxpOption:
        relayMxpOption(piece.bytes);
        break;
      case ClientPiece::Kind::kTooLong:
        // Answered in its turn, after the queries before it.
        queries_.addReply(kLineTooLongReply);
        drainAnswers();
        break;
    }
  }
  pieces_.clear();
}

void RelayLink::logLine(std::string_view line) {
  if (settings_.masslog && !log_secret_)
    log_.append(kLineRecordPrefix, redactConnectLines(line));
}

void RelayLink::relayMxpOption(std::string_view command) {
  std::string to_client;
  std::string to_server;
  mxp_.fromClient(static_cast<unsigned char>(command[1]), &to_client,
                  &to_server);
  std::string passed;
  client_watch_.feed(to_server, &passed);
  write(server_, passed);
  write(client_, to_client);
  if (mxp_.clientAnswered()) noteMxpReplies();
}

void RelayLink::offerQuery(const ClientPiece& piece, bool key_line) {
  noteMxpReplies();
  // The NUL of a CR NUL line end is telnet's, not the player's.
  std::string_view line = piece.bytes;
  if (line.size() >= 2 && line.back() == '\0' && line[line.size() - 2] == '\r')
    line.remove_suffix(1);
  const std::uint64_t ticket = queries_.addQuery(/*holds_game=*/!key_line);
  hooks_.query(makeQueryRequest(settings_, {piece.command, piece.argument_at},
                                line, mxp_.mxpReplies(mxpSetting())),
               [this, ticket](QueryAnswer answer) {
                 queries_.answered(ticket, std::move(answer));
                 drainAnswers();
               });
}

void RelayLink::toGame(std::string_view bytes) {
  if (bytes.empty()) return;
  if (queries_.holdsGame())
    queries_.toGame(bytes);
  else
    write(server_, bytes);
}

void RelayLink::drainAnswers() {
  queries_.drain(
      [this](const QueryAnswer& answer) {
        if (answer.copy && clipboard_ != nullptr)
          clipboard_->setText(answer.clip);
        write(client_, answer.reply);
      },
      [this](std::string_view bytes) { write(server_, bytes); });
}

void RelayLink::noteMxpReplies() {
  if (mxp_note_quiet_) return;  // the period's end looks again
  const bool on = mxp_.mxpReplies(mxpSetting());
  if (noted_mxp_ == on) return;
  noted_mxp_ = on;
  ui_.note(RelayNote::kMxpReplies, on ? "on" : "off");
  if (!hooks_.later) return;
  // A client that flaps MXP on and off must not flood the console.
  mxp_note_quiet_ = true;
  hooks_.later(kMxpNotePeriod, [this] {
    mxp_note_quiet_ = false;
    noteMxpReplies();
  });
}

void RelayLink::onServerChunk(std::string_view chunk) {
  if (settings_.masslog) {
    log_.append(kServerRecordPrefix, chunk);
    log_redaction_.feedGameText(chunk);
  }
  std::string to_client;
  std::string to_server;
  to_client.reserve(chunk.size());
  server_filter_.feed(chunk, &to_client, &to_server);
  if (!client_linked_) {
    std::string kept;
    stand_in_.feed(to_client, &kept, &to_server);
    replay_.append(kept);
    to_client.clear();
  }
  if (!to_server.empty()) write(server_, to_server);
  if (!to_client.empty()) write(client_, to_client);
}

void RelayLink::write(Side& to, std::string_view bytes) {
  if (to.send_failed || bytes.empty()) return;
  if (&to == &client_ && !client_linked_) return;  // nobody to tell
  if (to.outgoing.empty() && !batching_) {
    while (!bytes.empty()) {
      Expected<std::size_t> r = to.socket->send(bytes.data(), bytes.size());
      if (r.ok()) {
        bytes.remove_prefix(*r);
      } else if (r.status().is(Status::Code::kWouldBlock)) {
        break;
      } else {
        failSend(to, r.status());
        return;
      }
    }
  }
  to.outgoing.append(bytes);
}

void RelayLink::flush(Side& s) {
  if (&s == &client_ && !client_linked_) return;
  while (!s.outgoing.empty() && !s.send_failed) {
    std::string_view piece = s.outgoing.front();
    Expected<std::size_t> r = s.socket->send(piece.data(), piece.size());
    if (r.ok()) {
      s.outgoing.consume(*r);
    } else if (r.status().is(Status::Code::kWouldBlock)) {
      return;
    } else {
      failSend(s, r.status());
    }
  }
}

void RelayLink::failSend(Side& s, const Status& failure) {
  s.send_failed = true;
  s.outgoing.clear();
  if (s.end_reason.empty())
    s.end_reason = std::string(sideName(s.role)) + " connection lost (error " +
                   std::to_string(failure.systemError()) + ")";
}

bool RelayLink::settle() {
  bool more = false;
  // Resuming one side only adds to queues, so this ends after a few rounds.
  for (bool changed = true; changed;) {
    changed = false;
    for (Side* s : {&client_, &server_}) {
      const bool was_paused = s->paused;
      s->paused = shouldPause(*s);
      if (was_paused && !s->paused && canRead(*s)) {
        // A transition-reporting driver sends no new kReadable for data
        // that arrived while we were not reading: go and get it.
        more = pull(*s, kBurstChunks) || more;
        changed = true;
      }
    }
  }
  passOnHalfClose();
  for (Side* s : {&client_, &server_}) {
    if (s == &client_ && !client_linked_) continue;
    // Bytes received before a pause, or taken from the stream by a layer
    // of the socket, get no readiness event of their own.
    if ((s->closed_seen || holdsReceived(*s) || s->socket->holdsInput()) &&
        canRead(*s))
      more = true;
    const bool reading = canRead(*s);
    if (reading != s->reading) {
      s->reading = reading;
      s->socket->setReadInterest(reading);
    }
    const bool writing = !s->outgoing.empty() && !s->send_failed;
    if (writing != s->writing) {
      s->writing = writing;
      s->socket->setWriteInterest(writing);
    }
  }
  return more;
}

void RelayLink::continueReading() {
  for (Side* s : {&client_, &server_})
    if (canRead(*s)) pull(*s, kBurstChunks);
}

void RelayLink::passOnHalfClose() {
  // With keep link on, the client's end stays with the proxy.
  if (!client_linked_ || keepLink()) return;
  if (!client_.input_ended || client_.input_failed || server_.send_shut ||
      server_.send_failed || !server_.outgoing.empty() || queries_.holdsGame())
    return;
  server_.send_shut = true;
  server_.socket->shutdownSend();
}

std::optional<std::string> RelayLink::finished() const {
  if (!client_linked_) {
    if (server_.send_failed || server_.input_ended) return server_.end_reason;
    return std::nullopt;
  }
  for (const Side* s : {&client_, &server_}) {
    if (s->send_failed) return s->end_reason;
  }
  // What the side sent before it closed is delivered first.
  if (server_.input_ended && client_.outgoing.empty())
    return client_.input_ended ? client_.end_reason : server_.end_reason;
  if (client_.input_failed && server_.outgoing.empty())
    return client_.end_reason;
  return std::nullopt;
}

bool RelayLink::gameLinkUp() const {
  return !server_.input_ended && !server_.send_failed && !server_.send_shut;
}

void RelayLink::dropClient() {
  client_linked_ = false;
  ++client_serial_;
  probing_ = false;
  client_ = Side(nullptr, SocketRole::kClient);
  lines_.dropHeld();
  // Answers still to come find no query of theirs and are dropped.
  queries_.clear();
  record_.clientLeft();
  server_filter_.recordTo(nullptr);
  replay_.clear();
}

void RelayLink::takeClient(StreamSocket& client) {
  client_ = Side(&client, SocketRole::kClient);
  client_linked_ = true;
  lines_.startStream();
  client_watch_.startClient(/*took_over=*/true);
  server_filter_.recordTo(&record_);
  const int negotiated_elsewhere =
      mxp_.proxyTakesPart() ? static_cast<int>(telnet::kMxp) : -1;
  std::string hello = record_.stateForNewClient(negotiated_elsewhere);
  hello += mxp_.newClient();
  hello += replayLine(replay_);
  hello.append(replay_.text());
  replay_.clear();
  write(client_, hello);
}

std::string RelayLink::replayLine(const ReplayBuffer& replay) {
  if (replay.empty()) return std::string();
  const std::size_t lines = replay.lines() + replay.droppedLines();
  std::string line = "DideduDU: " + std::to_string(lines) +
                     (lines == 1 ? " line" : " lines") +
                     " arrived while you were away";
  if (replay.droppedLines() > 0)
    line += "; the first " + std::to_string(replay.droppedLines()) +
            " are not shown (more than 256 KiB)";
  return line + "\r\n";
}

void RelayLink::probeClient(std::uint64_t serial) {
  if (serial != client_serial_ || !client_linked_ || !probing_ ||
      client_.send_failed)
    return;
  // IAC NOP: a client ignores it; a closed one answers with a reset, which
  // fails the next send.
  static constexpr char kNop[] = {static_cast<char>(telnet::kIac),
                                  static_cast<char>(241)};
  write(client_, std::string_view(kNop, sizeof kNop));
  if (!hooks_.later) return;
  hooks_.later(kClientProbePeriod, [this, serial] { probeClient(serial); });
}

}  // namespace didedudu
