// Takes the game's stream while no client is linked: answers its telnet
// negotiation as the client would have, and keeps its text.
#ifndef DIDEDUDU_TELNET_STAND_IN_CLIENT_H_
#define DIDEDUDU_TELNET_STAND_IN_CLIENT_H_

#include <string>
#include <string_view>

#include "telnet/telnet_command_reader.h"
#include "telnet/telnet_option_record.h"

namespace didedudu {

// Fed what the game's stream gives the client (after ServerTelnetFilter),
// it appends the text, and the GA and EOR marks, to *kept in the form the
// client would have had them (a data 255 as IAC IAC), and the answers of
// `record` (borrowed, outlives this) to option commands and to terminal-
// type requests to *to_game. Every other command is dropped: nobody is
// there to act on it. A value type, one per link; UI thread.
class StandInClient {
 public:
  explicit StandInClient(TelnetOptionRecord* record) : record_(record) {}

  void feed(std::string_view bytes, std::string* kept, std::string* to_game);

 private:
  void handle(TelnetCommandReader::Event event, std::string* kept,
              std::string* to_game);

  TelnetOptionRecord* record_;
  TelnetCommandReader reader_;
};

// Follows what a client sends the game: tells `record` (borrowed) of its
// option commands and subnegotiations, and for a client that took over a
// kept link leaves out the option commands that only repeat what the game
// already has agreed (TelnetOptionRecord::repeatsAgreed). Each option
// command must come whole within one call (the line assembler forwards
// them so); everything else passes at once, unchanged and in order. A
// value type, one per link; UI thread.
class ClientTelnetWatch {
 public:
  explicit ClientTelnetWatch(TelnetOptionRecord* record) : record_(record) {}

  // Appends to *to_game what of `bytes` goes to the game.
  void feed(std::string_view bytes, std::string* to_game);
  // A new client's stream begins; `took_over`: it took over a kept link.
  void startClient(bool took_over);

 private:
  TelnetOptionRecord* record_;
  TelnetCommandReader reader_;
  bool took_over_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_STAND_IN_CLIENT_H_
