/*
 * Decides by local user who may resume a kept game link or collect a closed game's last lines,
 * with one timer that limits first the link and, after gameClosed, the lines.
 */
#include "relay/link_keeper.h"

#include <utility>

namespace didedudu {

std::string LinkKeeper::linkStarted(std::optional<std::string> user) {
  std::string lines;
  // The test of user itself matters: two unknown users are both nullopt and would otherwise
  // compare equal.
  if (!lines_.empty() && user && user == owner_) {
    lines.swap(lines_);
    timer_.cancel();  // the lines' time has nothing left to do
  }
  owner_ = std::move(user);
  return lines;
}

bool LinkKeeper::owns(ByteStream& client) const {
  const std::optional<std::string> user = client.peerUser();
  return user && owner_ && *user == *owner_;
}

void LinkKeeper::keep(int seconds, std::function<void()> expired) {
  // Remembered because gameClosed starts the same full time anew for the lines.
  seconds_ = seconds;
  timer_ = threads_.startTimer(std::chrono::seconds(seconds),
                               [expired = std::move(expired)] { expired(); });
}

void LinkKeeper::gameClosed(std::string_view last_text) {
  lines_ = kGameClosedLine;
  lines_.append(last_text);
  timer_ = threads_.startTimer(std::chrono::seconds(seconds_),
                               [this] { lines_.clear(); });
}

void LinkKeeper::turnAway(ByteStream& client) {
  client.write(kNotOwnerLine);
  ui_.note(RelayNote::kClientNotOwner, client.peerName());
}

bool LinkKeeper::turnedAwayFromLines(ByteStream& client) {
  if (lines_.empty() || owns(client)) return false;
  turnAway(client);
  return true;
}

}  // namespace didedudu
