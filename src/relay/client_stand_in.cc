#include "relay/client_stand_in.h"

namespace didedudu {

void ClientStandIn::clientLeft() {
  record_.clientLeft();
  replay_.clear();
}

void ClientStandIn::gameText(std::string_view to_client, std::string* to_game) {
  std::string kept;
  stand_in_.feed(to_client, &kept, to_game);
  replay_.append(kept);
}

std::string ClientStandIn::welcomeBack(int negotiated_elsewhere,
                                       std::string_view more) {
  std::string hello = record_.stateForNewClient(negotiated_elsewhere);
  hello += more;
  hello += replayLine(replay_);
  hello.append(replay_.text());
  replay_.clear();
  return hello;
}

std::string ClientStandIn::replayLine(const ReplayBuffer& replay) {
  if (replay.empty()) return std::string();
  const std::size_t lines = replay.lines() + replay.droppedLines();
  std::string line = "DideduDU: " + std::to_string(lines) +
                     (lines == 1 ? " line" : " lines") +
                     " arrived while you were away";
  if (replay.droppedLines() > 0)
    line += "; the first " + std::to_string(replay.droppedLines()) +
            " are not shown (more than 256 KiB)";
  return line + "\r\n";
}

}  // namespace didedudu
