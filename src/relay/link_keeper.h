// The kept game link's owner and time, and the last lines of a game that
// closed while it was kept.
#ifndef DIDEDUDU_RELAY_LINK_KEEPER_H_
#define DIDEDUDU_RELAY_LINK_KEEPER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "relay/byte_stream.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"

namespace didedudu {

// Keeps, for the ConnectionRelay (which owns the link itself), who may take
// a kept link over: the local user of the client the link started with
// (ByteStream::peerUser). Only a client of that same user takes over, or
// gets the lines a closed game left; a client whose user is unknown never
// does, and a link whose first client's user is unknown is not kept.
// Borrows `threads` and `ui` (they outlive it). UI thread only.
//
// Timers: keep() starts the kept link's time, again at every drop;
// gameClosed() gives the lines the time of the last drop; resumed() and a
// link started for the owner stop it. Destroying the keeper stops it too.
class LinkKeeper {
 public:
  static constexpr char kNotOwnerLine[] =
      "DideduDU: the kept game link belongs to another user\r\n";
  static constexpr char kGameClosedLine[] =
      "DideduDU: the game closed the link while you were away; its last "
      "lines follow\r\n";

  LinkKeeper(RelayThreads& threads, RelayUi& ui) : threads_(threads), ui_(ui) {}

  // A link starts with a client of `user`: it becomes the owner, and gets
  // (returned, then forgotten) the lines a closed game left for it.
  // Lines for another user are never handed over (see turnAway).
  std::string linkStarted(std::optional<std::string> user);
  // Whether a link of this owner may be kept at all.
  bool ownerKnown() const { return owner_.has_value(); }
  bool owns(ByteStream& client) const;

  // The client left and the link is kept for `seconds`: `expired` runs
  // when they pass without resumed().
  void keep(int seconds, std::function<void()> expired);
  // A client of the owner took the kept link over.
  void resumed() { timer_.cancel(); }
  // The game closed while the link was kept: kGameClosedLine and
  // `last_text` wait for the owner's next client, for the time of the
  // last drop.
  void gameClosed(std::string_view last_text);

  // `client` is not the owner's: it is told kNotOwnerLine (a quiet stream
  // takes one line at once) and the note is made; the caller lets it go.
  // The owner, the time and the lines stay as they were.
  void turnAway(ByteStream& client);
  // While a closed game's lines wait, a client not of their owner is
  // turned away (true); the lines and their time stay as they were.
  bool turnedAwayFromLines(ByteStream& client);

 private:
  RelayThreads& threads_;
  RelayUi& ui_;
  std::optional<std::string> owner_;
  int seconds_ = 0;  // as of the last drop
  TimerHandle timer_;
  std::string lines_;  // for the owner's next client; empty: none
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LINK_KEEPER_H_
