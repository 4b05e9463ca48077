/*
 * Text that arrives with no client linked is filtered into one buffer, which the next client
 * receives as a single string. Whether that buffer is empty steers the rest: empty, it lets new
 * text restart the arrival clock and suppresses the announcement line. Both a client's leaving and
 * the handover empty it.
 */
#include "relay/client_stand_in.h"

#include <algorithm>

namespace didedudu {

void ClientStandIn::clientLeft() {
  record_.clientLeft();
  replay_.clear();
}

void ClientStandIn::gameText(std::string_view to_client, std::string* to_game) {
  std::string kept;
  stand_in_.feed(to_client, &kept, to_game);
  // Bytes that were all negotiation leave `kept` empty and start no clock; later text does not
  // move it.
  if (replay_.empty() && !kept.empty())
    replay_started_ = std::chrono::steady_clock::now();
  replay_.append(kept);
}

std::string ClientStandIn::welcomeBack(int negotiated_elsewhere,
                                       std::string_view more) {
  std::string hello = record_.stateForNewClient(negotiated_elsewhere);
  hello += more;
  // With nothing kept, replay_started_ may be stale, but replayLine then returns before using the
  // age.
  hello += replayLine(replay_,
                      std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::steady_clock::now() - replay_started_));
  hello.append(replay_.text());
  replay_.clear();
  return hello;
}

std::string ClientStandIn::agoText(std::chrono::seconds age) {
  const long long seconds = std::max<long long>(0, age.count());
  if (seconds < 60) return std::to_string(seconds) + " s ago";
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  // 125 minutes gives "2 h 5 min ago", 120 gives "2 h ago".
  std::string text = std::to_string(minutes / 60) + " h";
  if (minutes % 60 != 0) text += " " + std::to_string(minutes % 60) + " min";
  return text + " ago";
}

std::string ClientStandIn::replayLine(const ReplayBuffer& replay,
                                      std::chrono::seconds age) {
  if (replay.empty()) return std::string();
  // With 5 lines held and 3 dropped, 8 are announced.
  const std::size_t lines = replay.lines() + replay.droppedLines();
  std::string line = "DideduDU: " + std::to_string(lines) +
                     (lines == 1 ? " line" : " lines") +
                     " arrived while you were away (" +
                     (lines == 1 ? "" : "the first ") + agoText(age) + ")";
  if (replay.droppedLines() > 0)
    line += "; the first " + std::to_string(replay.droppedLines()) +
            " are not shown (more than 256 KiB)";
  return line + "\r\n";
}

}  // namespace didedudu
