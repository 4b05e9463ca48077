// What the two ends of a link have agreed of each telnet option, so the
// proxy can stand in for a client that has gone and bring the next one up
// to date.
#ifndef DIDEDUDU_TELNET_TELNET_OPTION_RECORD_H_
#define DIDEDUDU_TELNET_TELNET_OPTION_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace didedudu {

// One record per side: for every option, whether that side's last word on
// enabling the option itself was WILL (not WONT), and on the other side
// enabling it, DO (not DONT). An option the game performs is on when the
// game said WILL and the client DO; one the client performs, when the
// client said WILL and the game DO, in either order.
//
// The record is told every option command either side sends on the wire
// (the proxy's own answers on the client's behalf count as the client's),
// and the client's last terminal-type and window-size subnegotiations.
// While no client is linked it answers the game as the client would under
// RFC 1143: an option agreed earlier on this link is agreed again, any
// other refused; a request for an option already on gets silence; turning
// an option off is acknowledged. A value type without I/O; one per link,
// UI thread.
class TelnetOptionRecord {
 public:
  // An option command as it goes over the wire.
  void gameSaid(unsigned char verb, unsigned char option);
  void clientSaid(unsigned char verb, unsigned char option);
  // A subnegotiation of the client, `body` without IAC SB / IAC SE and with
  // IAC IAC undone (the option first).
  void clientSub(std::string_view body);

  bool gameOn(unsigned char option) const;
  bool clientOn(unsigned char option) const;

  // No client is linked: the game's IAC `verb` `option`, noted, and the
  // answer (possibly nothing) appended to *to_game.
  void answerGame(unsigned char verb, unsigned char option,
                  std::string* to_game);
  // No client is linked: the game's subnegotiation `body` (as clientSub
  // takes it). A terminal-type request gets what the last client answered,
  // the n-th request since the client left the n-th answer it gave (a
  // client may name several types in turn), the last one repeated.
  void answerGameSub(std::string_view body, std::string* to_game);

  // The client has left: a fresh stand-in.
  void clientLeft();
  // A new client is linked: the commands that put it where the link
  // stands (IAC WILL for what the game has on, IAC DO for what the client
  // side has on; ECHO, SGA, EOR and NAWS, TTYPE first), leaving out
  // `skip` (an option negotiated elsewhere), or nothing when none is on.
  std::string stateForNewClient(int skip) const;
  // A new client is linked: its terminal-type answers, when it gives any,
  // replace those of the one before.
  void clientJoined();

  // Whether the client's IAC `verb` `option` only repeats what the game
  // already has agreed (a DO for what the game has on, a WILL for what
  // the client side has on), so the game must not hear it again.
  bool repeatsAgreed(unsigned char verb, unsigned char option) const;

 private:
  enum : std::uint8_t { kWill = 1, kDo = 2 };
  enum : std::uint8_t { kGameWasOn = 1, kClientWasOn = 2 };
  void noteAgreed(unsigned char option);

  std::array<std::uint8_t, 256> game_{};
  std::array<std::uint8_t, 256> client_{};
  std::array<std::uint8_t, 256> ever_on_{};
  std::vector<std::string> terminal_types_;  // IS answers, in order
  std::size_t terminal_requests_ = 0;        // since the client left
  bool new_client_ = false;  // its first answer replaces the list
  std::string window_size_;  // the client's last NAWS body
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_TELNET_OPTION_RECORD_H_
