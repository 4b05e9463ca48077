// Watches the game's telnet commands on their way to the client: declines
// stream compression and follows the game's echo (a password prompt).
#ifndef DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_
#define DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_

#include <string>
#include <string_view>

#include "telnet/mxp_negotiation.h"
#include "telnet/telnet_option_record.h"
#include "telnet/telnet_scanner.h"

namespace didedudu {

// The relay writes query replies into the client's stream, which would
// corrupt a compressed stream; so offers of compression (IAC WILL 85, 86
// or 87) are answered with IAC DONT for the game and never reach the
// client. Every other byte passes unchanged and in order. A command split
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
// `record` (when given) is told every option command of the game, and
// the refusals of compression as the client's. `mxp` and `record` are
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

  // Where option commands are recorded from now on; null: nowhere (while
  // no client is linked, the stand-in records what it answers).
  void recordTo(TelnetOptionRecord* record) { record_ = record; }

  // True while the game has echo on (the client's input is a password).
  bool gameEchoes() const { return game_echoes_; }

 private:
  TelnetScanner scanner_;
  std::string held_;  // IAC, or IAC and a verb, waiting for the next byte
  bool game_echoes_ = false;
  MxpNegotiation* mxp_;
  TelnetOptionRecord* record_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_SERVER_TELNET_FILTER_H_
