#include "relay/relay_link.h"

#include <algorithm>
#include <utility>

#include "query/command_words.h"
#include "tls/tls_plain_words.h"

namespace didedudu {
namespace {

const char* sideName(SocketRole role) {
  return role == SocketRole::kClient ? "client" : "game";
}

}  // namespace

RelayLink::RelayLink(ByteStream& client, ByteStream& server,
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
      mxp_at_start_(settings.mxp),
      prelude_(std::move(prelude)) {
  lines_.startStream();
  stand_in_.clientStarted(/*took_over=*/false);
  // The game's stream is inflated below the link (InflateStream) whatever
  // this says; it decides only what the game is answered.
  server_filter_.acceptCompression(settings.game_compression);
}

Status RelayLink::start() {
  Status started = client_.stream->start(callbacksFor(client_));
  if (started.ok()) started = server_.stream->start(callbacksFor(server_));
  if (!started.ok()) return started;
  write(client_, prelude_);
  prelude_.clear();
  write(client_, mxp_.start(settings_.mxp));
  // Off is known at once; on waits for the client's answer or first line.
  if (!settings_.mxp) noteMxpReplies();
  return Status();
}

ByteStream::Callbacks RelayLink::callbacksFor(Side& s) {
  // `s` is a member: its address holds while the link lives, and the
  // streams stop calling back before the link goes.
  ByteStream::Callbacks callbacks;
  callbacks.on_data = [this, &s](std::string_view bytes) { onData(s, bytes); };
  callbacks.on_drained = [this] { afterDelivery(); };
  callbacks.on_end = [this, &s](const Status& end) { onEnd(s, end); };
  return callbacks;
}

void RelayLink::afterDelivery() {
  if (hooks_.changed)
    hooks_.changed();
  else
    settle();
}

void RelayLink::onData(Side& s, std::string_view bytes) {
  if (!s.held.empty())
    s.held.append(bytes);
  else
    handle(s, bytes);
  afterDelivery();
}

void RelayLink::handle(Side& s, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!canRead(s)) {
      s.held.append(bytes);
      return;
    }
    const std::string_view chunk = bytes.substr(0, limits_.receive_size);
    bytes.remove_prefix(chunk.size());
    if (s.role == SocketRole::kClient)
      onClientChunk(chunk);
    else
      onServerChunk(chunk);
  }
}

void RelayLink::onEnd(Side& s, const Status& end) {
  if (!s.held.empty()) {
    if (!s.end_after_held || s.end_after_held->ok()) s.end_after_held = end;
  } else {
    applyEnd(s, end);
  }
  afterDelivery();
}

void RelayLink::applyEnd(Side& s, const Status& end) {
  if (!end.ok()) s.broken = true;
  if (&s == &server_ && end.is(Status::Code::kCorruption)) {
    // The game's compressed text cannot be read: the player is told, in
    // the text kept for the next client when none is linked.
    if (client_linked_)
      write(client_, kDamagedLine);
    else {
      std::string to_game;  // plain text: nothing for the game
      stand_in_.gameText(kDamagedLine, &to_game);
    }
  }
  endInput(s, end);
}

bool RelayLink::canRead(const Side& s) const {
  if (&s == &client_ && !client_linked_) return false;
  return !s.broken && !shouldPause(s);
}

bool RelayLink::shouldPause(const Side& s) const {
  // A side feeds mainly the other side's stream (relayed text), and now
  // and then its own (query replies to the client, refusals to the game).
  const Side& o = &s == &client_ ? server_ : client_;
  // Client output held behind queries counts as queued for the game.
  if (&s == &client_ && queries_.full(limits_.bound)) return true;
  return backlog(o) >= limits_.bound || backlog(s) >= limits_.hard_bound;
}

void RelayLink::settle() {
  // Handling what was held only adds to backlogs, so this ends after a
  // few rounds.
  for (bool changed = true; changed;) {
    changed = false;
    for (Side* s : {&client_, &server_}) {
      if (s == &client_ && !client_linked_) continue;
      if (!s->held.empty() && canRead(*s)) {
        std::string held;
        held.swap(s->held);
        handle(*s, held);
        if (s->held.empty() && s->end_after_held) {
          const Status end = *s->end_after_held;
          s->end_after_held.reset();
          applyEnd(*s, end);
        }
        changed = true;
        continue;
      }
      const bool freeze = !s->broken && (!s->held.empty() || shouldPause(*s));
      if (freeze != s->frozen) {
        s->frozen = freeze;
        if (freeze)
          s->stream->freeze();
        else
          s->stream->thaw();
      }
    }
  }
  passOnHalfClose();
}

void RelayLink::endInput(Side& s, const Status& failure) {
  if (s.role == SocketRole::kClient && !s.input_ended) {
    if (!keepLink()) {
      // An unfinished line that was held back still goes to the game.
      lines_.finish(&pieces_);
      relayPieces();
    } else if (failure.ok() && !probe_.isSet()) {
      // Kept for the next client, or dropped with this one (dropClient).
      probeClient();
    }
  }
  // A TLS port that a plain link reached closes on the player's first line
  // without a word (most TLS servers send no alert then): say what it may
  // be, behind whatever the game sent.
  if (s.role == SocketRole::kServer && !s.input_ended && !settings_.tls &&
      game_head_.empty() && wrote_to_game_ && client_linked_)
    write(client_, std::string(kGameClosedSilently) + "\r\n");
  s.input_ended = true;
  s.input_failed = !failure.ok();
  if (!s.end_reason.empty()) return;
  if (failure.is(Status::Code::kCorruption)) {
    s.end_reason = failure.message();
    return;
  }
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
        stand_in_.fromClient(piece.bytes, &passed);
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
      case ClientPiece::Kind::kCompressionAsked: {
        // The client gets plain text only: IAC WONT, the same option.
        const char wont[] = {static_cast<char>(telnet::kIac),
                             static_cast<char>(telnet::kWont), piece.bytes[2]};
        write(client_, std::string_view(wont, sizeof wont));
        break;
      }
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
    log_.append(kLineRecordPrefix, redactSecretLines(line));
}

void RelayLink::relayMxpOption(std::string_view command) {
  std::string to_client;
  std::string to_server;
  mxp_.fromClient(static_cast<unsigned char>(command[1]), &to_client,
                  &to_server);
  std::string passed;
  stand_in_.fromClient(to_server, &passed);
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
  mxp_note_timer_ = hooks_.later(kMxpNotePeriod, [this] {
    mxp_note_quiet_ = false;
    noteMxpReplies();
  });
}

void RelayLink::onServerChunk(std::string_view chunk) {
  if (!game_head_done_ && !settings_.tls) {
    game_head_.append(chunk.substr(0, 3 - game_head_.size()));
    game_head_done_ = game_head_.size() >= 3 || !looksLikeTlsRecord(game_head_);
    if (game_head_.size() >= 3 && looksLikeTlsRecord(game_head_)) {
      game_speaks_tls_ = true;
      write(client_, std::string(kGameAnsweredTls) + "\r\n");
      ui_.reportGameUnreachable(
          RelayFailure::kTlsGame,
          Status(Status::Code::kRefused, kGameAnsweredTls), kGameAnsweredTls);
    }
  }
  // A TLS port met in plain text: what it sends is no text to show.
  if (game_speaks_tls_) return;
  if (settings_.masslog) {
    log_.append(kServerRecordPrefix, chunk);
    log_redaction_.feedGameText(chunk);
  }
  std::string to_client;
  std::string to_server;
  to_client.reserve(chunk.size());
  server_filter_.feed(chunk, &to_client, &to_server);
  if (!client_linked_) {
    stand_in_.gameText(to_client, &to_server);
    to_client.clear();
  }
  if (!to_server.empty()) write(server_, to_server);
  if (!to_client.empty()) write(client_, to_client);
}

void RelayLink::write(Side& to, std::string_view bytes) {
  if (to.broken || bytes.empty()) return;
  if (&to == &client_ && !client_linked_) return;  // nobody to tell
  if (&to == &server_) wrote_to_game_ = true;
  to.stream->write(bytes);
}

void RelayLink::passOnHalfClose() {
  // With keep link on, the client's end stays with the proxy.
  if (!client_linked_ || keepLink()) return;
  if (!client_.input_ended || client_.input_failed || server_.send_shut ||
      server_.broken || queries_.holdsGame())
    return;
  // The stream sends what it holds first.
  server_.send_shut = true;
  server_.stream->writeEof();
}

std::optional<std::string> RelayLink::finished() const {
  if (!client_linked_) {
    if (server_.broken || server_.input_ended) return server_.end_reason;
    return std::nullopt;
  }
  // What a side sent before it ended is delivered first.
  if (server_.input_ended && backlog(client_) == 0)
    return client_.input_ended ? client_.end_reason : server_.end_reason;
  if (client_.broken && (backlog(server_) == 0 || server_.broken))
    return client_.end_reason;
  return std::nullopt;
}

bool RelayLink::gameLinkUp() const {
  return !server_.input_ended && !server_.broken && !server_.send_shut;
}

void RelayLink::dropClient() {
  client_linked_ = false;
  probe_.cancel();
  client_ = Side(nullptr, SocketRole::kClient);
  lines_.dropHeld();
  // Answers still to come find no query of theirs and are dropped.
  queries_.clear();
  stand_in_.clientLeft();
  server_filter_.recordTo(nullptr);
}

Status RelayLink::takeClient(ByteStream& client) {
  client_ = Side(&client, SocketRole::kClient);
  client_linked_ = true;
  Status started = client.start(callbacksFor(client_));
  if (!started.ok()) {
    client_linked_ = false;
    client_ = Side(nullptr, SocketRole::kClient);
    return started;
  }
  lines_.startStream();
  stand_in_.clientStarted(/*took_over=*/true);
  server_filter_.recordTo(stand_in_.record());
  const int negotiated_elsewhere =
      mxp_.proxyTakesPart() ? static_cast<int>(telnet::kMxp) : -1;
  const std::string mxp_hello = mxp_.newClient();
  write(client_, stand_in_.welcomeBack(negotiated_elsewhere, mxp_hello));
  return Status();
}

void RelayLink::probeClient() {
  probe_.cancel();
  if (!client_linked_ || client_.broken) return;
  // IAC NOP: a client ignores it; a closed one answers with a reset, which
  // fails the next send.
  static constexpr char kNop[] = {static_cast<char>(telnet::kIac),
                                  static_cast<char>(241)};
  write(client_, std::string_view(kNop, sizeof kNop));
  if (!hooks_.later) return;
  probe_ = hooks_.later(kClientProbePeriod, [this] { probeClient(); });
}

}  // namespace didedudu
