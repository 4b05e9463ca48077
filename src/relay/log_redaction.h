// What the traffic log leaves out: secrets a player types. The relay still
// forwards every byte; only the log's copy is redacted.
#ifndef DIDEDUDU_RELAY_LOG_REDACTION_H_
#define DIDEDUDU_RELAY_LOG_REDACTION_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "telnet/telnet_scanner.h"

namespace didedudu {

// Client text for the log, each line that begins with one of these command
// words and a blank (any letter case) cut short:
//  - "connect NAME SECRET" (the login of games of the MUSH, MUX and MOO
//    families) keeps "connect NAME";
//  - "@password OLD=NEW", "@newpassword NAME=PASS" (MUSH) and "password OLD
//    NEW" (the common game form) keep the command word alone.
// The line end stays; other text is unchanged. For a whole line;
// ClientLogRedaction does the same for a stream.
std::string redactSecretLines(std::string_view text);

// Follows the game's text and says whether its last line, so far, is a
// password prompt: text ending in "password:" or "password" (any case).
// Colour and other terminal control sequences, telnet commands (IAC GA,
// IAC WILL ECHO) and blanks around it do not count. A game that prompts
// this way without turning echo off would otherwise have the password
// logged. One per link; a value type.
class PasswordPromptWatch {
 public:
  void feedGameText(std::string_view chunk);
  bool prompting() const;
  // The player has answered: no prompt until the game shows one again.
  void answered() { tail_.clear(); }

 private:
  // Where a terminal control sequence stands: after ESC, in a CSI
  // (ESC [ ... final byte), or in a string (OSC and its kin, up to BEL or
  // ESC \).
  enum class Escape { kNone, kEsc, kCsi, kString, kStringEsc };
  static constexpr std::size_t kKeep = 64;
  void feedText(char c);

  TelnetScanner scanner_;
  Escape escape_ = Escape::kNone;
  std::string tail_;  // the printable end of the game's current line
};

// The log's copy of the client's side, line by line however the lines are
// cut into packets. A line that begins after a password prompt or while the
// game echoes is a secret to its end, however many packets it takes; the
// lines of redactSecretLines lose what it leaves out, in whichever packet it
// comes. One per link; UI thread.
class ClientLogRedaction {
 public:
  // The game's text, as it arrives.
  void feedGameText(std::string_view chunk) { prompt_.feedGameText(chunk); }

  // The record for a client chunk: kHiddenInput when the chunk belongs to
  // a secret line (or the game echoes), else the chunk less the secrets of
  // login lines. `game_echoes`: the game has turned the client's echo off.
  std::string clientRecord(std::string_view chunk, bool game_echoes);

  // Whether the chunk last given to clientRecord was secret: the lines it
  // completes are not logged either.
  bool lastChunkSecret() const { return last_secret_; }

 private:
  // Where the current line stands for the secret commands.
  enum class Login {
    kWord,    // matching a command word (word_: the letters so far)
    kBlanks,  // "connect" and a blank: blanks before the name
    kName,
    kQuotedName,
    kSecret,  // after the name: left out
    kOther,   // not a login line
  };
  // One data byte: appends what the log keeps of it to *out; true for a
  // line end.
  bool feedData(char c, std::string* out);

  PasswordPromptWatch prompt_;
  TelnetScanner scanner_;
  bool iac_pending_ = false;  // an IAC in data: a command, or a byte 255
  Login login_ = Login::kWord;
  std::string word_;          // lower case; at most the longest word
  bool hidden_line_ = false;  // the current line is a secret
  bool last_secret_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LOG_REDACTION_H_
