#include "relay/waiting_room.h"

#include <algorithm>
#include <utility>

namespace didedudu {

void WaitingRoom::admit(std::unique_ptr<ByteStream> client) {
  // A quiet stream sends its one line at once.
  if (clients_.size() >= kMaxWaitingClients) {
    client->write(kTooManyWaiting);
    ui_.note(RelayNote::kClientTurnedAway, client->peerName());
    return;  // closed with `client`
  }
  client->write(kWaitLine);
  ui_.note(RelayNote::kClientWaiting, client->peerName());
  clients_.push_back(std::move(client));
}

std::unique_ptr<ByteStream> WaitingRoom::next() {
  while (!clients_.empty()) {
    std::unique_ptr<ByteStream> client = std::move(clients_.front());
    clients_.pop_front();
    if (!client->peerHasLeft()) return client;
  }
  return nullptr;
}

void WaitingRoom::prune() {
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                [](const std::unique_ptr<ByteStream>& c) {
                                  return c->peerHasLeft();
                                }),
                 clients_.end());
}

}  // namespace didedudu
