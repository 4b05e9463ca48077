// Turns what the MUD client sends into lines for the query processor and
// bytes for the game, whatever the packets it comes in.
#ifndef DIDEDUDU_TELNET_LINE_ASSEMBLER_H_
#define DIDEDUDU_TELNET_LINE_ASSEMBLER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "query/command_words.h"
#include "settings/proxy_settings.h"
#include "telnet/telnet_scanner.h"

namespace didedudu {

// The answer to a query line too long to be looked at.
inline constexpr char kLineTooLongReply[] =
    "Query error: the line is too long\n";

// One step of what a client chunk becomes; a chunk gives several, in order.
struct ClientPiece {
  enum class Kind {
    // Bytes for the game as they are: telnet commands, text that cannot be
    // a query, key strokes.
    kForward,
    // A complete line that was held while it could have become a query and
    // is none, its line end as sent included: for the game.
    kLine,
    // A complete query line (a command word and a blank first), its line
    // end as sent included: for the query worker; none of it goes to the
    // game, nor the rest of its line end in a later chunk.
    kQuery,
    // A line of collected key strokes that is no query, or one that is:
    // its bytes have gone to the game already, key by key.
    kKeyLine,
    kKeyQuery,
    // An MXP option command, IAC verb MXP: the relay's MXP negotiation
    // decides where it goes.
    kMxpOption,
    // The client's IAC DO 85, 86 or 87 (compression of the game's text,
    // asked for unasked): the relay answers IAC WONT itself, since the
    // client gets plain text only; none of it goes to the game.
    kCompressionAsked,
    // A query line grew past kMaxLineBytes: the relay answers it with
    // kLineTooLongReply. None of it goes to the game: its text up to its
    // line end, and that line end, are dropped (commands inside it pass).
    // No bytes.
    kTooLong,
  };
  Kind kind;
  std::string bytes;
  // kQuery and kKeyQuery: the command, and where in `bytes` its argument
  // starts.
  Command command = Command::kItem;
  std::size_t argument_at = 0;
};

// Line clients (every MUD client of today) send whole lines, or several in
// one packet (command chains, pasted text), or one line over several
// packets. Each complete line that was held is handed on by itself, as a
// query (kQuery) or not (kLine): this is the one place that decides; a line
// end is LF, CR LF, CR NUL or a CR alone. An unfinished line is held back only
// while it could still become a query (see mayBecomeQuery); from the first
// byte that rules that out, the line goes to the game as it comes. Telnet
// commands (negotiation, subnegotiation such as the window size) go to the
// game at once; one that comes in the middle of a held line sends that text
// first, and the line is then no query (clients send commands between
// lines, so this is a line cut by the network and a command at once).
// An option command for MXP is a piece of its own (kMxpOption), in order.
// A query line is held whole, so one that grows past kMaxLineBytes is
// answered as too long (kTooLong) and never reaches the game.
//
// Character mode: a client that has asked the game to suppress go-ahead
// (IAC DO SGA, as telnet does for `mode character`) sends each key stroke
// as a packet of its own, which must reach the game at once for the game to
// echo it. A chunk of such a client is taken for key strokes when, at the
// start of a line, it is shorter than 4 bytes or begins with ESC (a
// function key), and any chunk is while keys of the line are collected (a
// paste or a function key among typed keys). Key strokes are forwarded as
// they come, and collected as the game's line editor takes them: DEL and
// BS erase the last collected byte, Ctrl-U the whole line, an escape
// sequence (ESC, `[` or `O`, parameters, a final byte) is skipped. A CR or
// LF completes the collected line (kKeyLine); every line end, typed or
// not, starts a fresh collection. Unfinished keys carry over to the next
// link (collectedKeys()); everything else starts afresh with each link.
//
// Beyond those rules (a query line too long, dropped; key strokes, which
// reach the game as typed and are offered again as their line; what
// dropHeld() lets go when the client leaves a kept link) every byte comes
// out once and in order. UI thread only.
class LineAssembler {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  // Appends to *out what `chunk` gives. The command words come from
  // `settings`, read at every call. With `collect` false (the game has echo
  // off: a password is being typed) nothing is held or collected: every
  // byte is forwarded, after what was held.
  void feed(std::string_view chunk, bool collect, const ProxySettings& settings,
            std::vector<ClientPiece>* out);

  // The client's input has ended: what is held back goes to the game.
  void finish(std::vector<ClientPiece>* out);

  // The key strokes of the current line collected so far.
  const std::string& collectedKeys() const { return keys_; }
  bool characterMode() const { return character_mode_; }
  // Whether the last feed() took its chunk for key strokes.
  bool tookKeys() const { return took_keys_; }

  // A new link: a new telnet stream and line; the key strokes stay.
  void startStream();
  // The client has left a kept game link: what it left unfinished is
  // dropped, the key strokes too.
  void dropHeld();

 private:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  // What became of the last line that ended with a CR, for the LF or NUL
  // that may follow it.
  // kHeld: a kLine, whose rest follows it to the game; kOffered: a
  // kQuery, whose rest is dropped like that of a line too long.
  enum class CrLine { kForwarded, kHeld, kOffered, kDropped };
  // Where a typed escape sequence stands.
  enum class Escape { kNone, kEsc, kSequence };

  bool isKeyStroke(std::string_view chunk) const;
  void feedKeyStroke(std::string_view chunk, bool collect,
                     std::vector<ClientPiece>* out);
  // One typed data byte, as the game's line editor takes it.
  void editKeys(char key, std::vector<ClientPiece>* out);
  void feedLines(std::string_view chunk, bool collect,
                 const ProxySettings& settings, std::vector<ClientPiece>* out);
  // A byte of a telnet command (or the IAC that may begin one). Returns
  // true when it completed IAC IAC, a data byte 255 for the caller.
  bool feedCommandByte(unsigned char byte, std::vector<ClientPiece>* out);
  // Adds text to the current line: held while the line could still become
  // a query, forwarded from the moment it cannot (or is too long).
  void addText(std::string_view bytes, bool collect,
               const ProxySettings& settings, std::vector<ClientPiece>* out);
  void endLine(char line_end, bool collect, std::vector<ClientPiece>* out);
  // The LF or NUL after a CR that ended a line.
  void completeCrLine(char rest, std::vector<ClientPiece>* out);
  void noteOption(unsigned char verb, unsigned char option);
  void forward(std::string_view bytes) { forward_.append(bytes); }
  void emitForward(std::vector<ClientPiece>* out);
  void emit(ClientPiece::Kind kind, std::string bytes,
            std::vector<ClientPiece>* out);
  // A complete line: a query piece when it is one, else `plain`.
  void emitLine(ClientPiece::Kind plain, ClientPiece::Kind query,
                std::string line, std::vector<ClientPiece>* out);

  // The settings of the feed() under way, for the command words.
  const ProxySettings* settings_ = nullptr;
  TelnetScanner scanner_;
  bool character_mode_ = false;
  bool took_keys_ = false;
  std::string keys_;  // collected key strokes (character mode)
  Escape escape_ = Escape::kNone;
  // The keys of this line outgrew kMaxLineBytes: it is not offered.
  bool keys_overflow_ = false;
  std::string line_;       // the held text of the current line
  bool passing_ = false;   // the current line goes straight to the game
  bool dropping_ = false;  // the current line was too long a query
  // The last line ended with a CR: an LF or NUL next, in this chunk or the
  // next, belongs to that line's end.
  bool after_cr_ = false;
  CrLine cr_line_ = CrLine::kForwarded;
  // Within one feed(): the index in *out of the kLine just ended with CR.
  std::size_t open_line_ = kNoLine;
  std::string forward_;  // bytes to forward, in order with the pieces
  // An IAC that may still turn out to be data 255, or IAC and an option
  // verb waiting for the option.
  std::string command_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_LINE_ASSEMBLER_H_
