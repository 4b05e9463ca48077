// Watches the game's telnet commands on their way to the client: answers
// the offers of stream compression and follows the game's echo (a password
// prompt).
#ifndef DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_
#define DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_

#include <string>
#include <string_view>

#include "telnet/mxp_negotiation.h"
#include "telnet/telnet_option_record.h"
#include "telnet/telnet_scanner.h"

namespace didedudu {

// The client only ever gets plain text from the proxy, which writes query
// replies into it: offers of compression (IAC WILL 85, 86 or 87) never
// reach the client, and neither do the subnegotiations of those options
// (the markers where compression starts, IAC SB 86 IAC SE and IAC SB 85
// WILL SE). The game's IAC WILL 86 is answered IAC DO 86 when compression
// is accepted (the game's stream is then inflated below this filter, see
// GameStreamInflater), IAC DONT 86 otherwise; IAC WILL 85 and 87 always
// IAC DONT. Every other byte passes unchanged and in order. A command split
// across chunks is held back until it is complete (at most two bytes).
// A subnegotiation that the game leaves open, by a command inside it (IAC
// and neither SE nor IAC), is closed for the client with IAC SE at that
// point; the command is then handled as a command of its own.
//
// IAC WILL ECHO means the game echoes, which a game asks for while a
// password is typed; IAC WONT ECHO ends it.
//
// IAC WILL and WONT MXP go to `mxp` (when given), which says what each
// side gets instead; the game's MXP start and MXP text pass unchanged.
// `record` (when given) is told every option command of the game but the
// offers of compression, which are the proxy's to answer. `mxp` and `record` are
// borrowed and outlive the filter. One filter per link; UI thread.
class ServerTelnetFilter {
 public:
  explicit ServerTelnetFilter(MxpNegotiation* mxp = nullptr,
                              TelnetOptionRecord* record = nullptr)
      : mxp_(mxp), record_(record) {}

  // Appends what `chunk` gives the client to *to_client and the refusals
  // for the game to *to_server.
  void feed(std::string_view chunk, std::string* to_client,
            std::string* to_server);

  // Whether the game's IAC WILL 86 gets IAC DO 86 (set once, before the
  // first feed, from the `game compression` setting). Off by default.
  void acceptCompression(bool on) { accept_compression_ = on; }

  // Where option commands are recorded from now on; null: nowhere (while
  // no client is linked, the stand-in records what it answers).
  void recordTo(TelnetOptionRecord* record) { record_ = record; }

  // True while the game has echo on (the client's input is a password).
  bool gameEchoes() const { return game_echoes_; }

 private:
  TelnetScanner scanner_;
  // IAC, IAC and a verb, or IAC SB, waiting for the next byte.
  std::string held_;
  bool dropping_sub_ = false;  // inside a compression option's marker
  bool game_echoes_ = false;
  bool accept_compression_ = false;
  MxpNegotiation* mxp_;
  TelnetOptionRecord* record_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_
