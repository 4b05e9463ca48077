// What stands in for the client of a kept game link while it has none.
#ifndef DIDEDUDU_RELAY_CLIENT_STAND_IN_H_
#define DIDEDUDU_RELAY_CLIENT_STAND_IN_H_

#include <chrono>
#include <string>
#include <string_view>

#include "relay/replay_buffer.h"
#include "telnet/stand_in_client.h"
#include "telnet/telnet_option_record.h"

namespace didedudu {

// A value of one link (RelayLink holds it), UI thread only; not copied or
// moved, since its pieces point at its record. While a client is linked it
// records the telnet options in force (the game filter feeds record())
// and watches the client's bytes; with no client it answers the game's
// negotiation as the client did and keeps the newest text for the next
// client, who is then sent the state in force and that text.
class ClientStandIn {
 public:
  ClientStandIn() = default;
  ClientStandIn(const ClientStandIn&) = delete;
  ClientStandIn& operator=(const ClientStandIn&) = delete;

  // Where the game's filter records the options while a client is linked.
  TelnetOptionRecord* record() { return &record_; }

  // A client's bytes for the game: a client that took over has its
  // repeated option answers left out; any other passes as it is.
  void fromClient(std::string_view bytes, std::string* to_game) {
    watch_.feed(bytes, to_game);
  }
  // A client is linked: the first one, or one that takes over.
  void clientStarted(bool took_over) { watch_.startClient(took_over); }
  // The client has gone: the record stops taking its answers, and no text
  // is kept yet.
  void clientLeft();
  // With no client: the game's text for the client, whose negotiation is
  // answered to `to_game` and whose rest is kept.
  void gameText(std::string_view to_client, std::string* to_game);
  // For the client that takes over: the telnet state in force (but for
  // option `negotiated_elsewhere`, -1 for none), `more`, the line on what
  // arrived, and that text; the kept text is then forgotten.
  std::string welcomeBack(int negotiated_elsewhere, std::string_view more);

  // What the game sent while no client was linked.
  const ReplayBuffer& replay() const { return replay_; }
  // The line before the replayed text ("DideduDU: N lines arrived ...
  // (the first 3 min ago)"), with its line end; empty when there is no
  // text. `age`: how long ago the first of the text arrived.
  static std::string replayLine(const ReplayBuffer& replay,
                                std::chrono::seconds age);
  // "12 s ago", "3 min ago", "2 h 5 min ago": whole units, rounded down.
  static std::string agoText(std::chrono::seconds age);

 private:
  TelnetOptionRecord record_;  // before the two that borrow it
  StandInClient stand_in_{&record_};
  ClientTelnetWatch watch_{&record_};
  ReplayBuffer replay_;
  // When the first text of replay_ arrived.
  std::chrono::steady_clock::time_point replay_started_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_CLIENT_STAND_IN_H_
