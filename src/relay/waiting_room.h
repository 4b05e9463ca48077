// The clients that came while another was linked or being connected.
#ifndef DIDEDUDU_RELAY_WAITING_ROOM_H_
#define DIDEDUDU_RELAY_WAITING_ROOM_H_

#include <cstddef>
#include <deque>
#include <memory>

#include "relay/byte_stream.h"
#include "relay/relay_ui.h"

namespace didedudu {

// Owns the waiting clients' streams, in the order they came; each was
// told kWaitLine and is quiet (not started). At most kMaxWaitingClients
// wait. A client that has left is dropped without being served. Borrows
// `ui` (outlives it). UI thread only.
class WaitingRoom {
 public:
  static constexpr std::size_t kMaxWaitingClients = 64;
  static constexpr char kWaitLine[] =
      "DideduDU: another client is connected; you will be connected when it "
      "leaves.\r\n";
  static constexpr char kTooManyWaiting[] =
      "DideduDU: too many clients waiting\r\n";

  explicit WaitingRoom(RelayUi& ui) : ui_(ui) {}

  // Tells `client` to wait and keeps it (RelayNote::kClientWaiting), or,
  // when kMaxWaitingClients wait already, tells it kTooManyWaiting and
  // lets it go (kClientTurnedAway).
  void admit(std::unique_ptr<ByteStream> client);
  // The first waiting client that has not left, taken out; null when none
  // waits. Those that left before it are dropped.
  std::unique_ptr<ByteStream> next();
  // Drops the clients that have left.
  void prune();
  void clear() { clients_.clear(); }  // closes them
  std::size_t size() const { return clients_.size(); }
  bool empty() const { return clients_.empty(); }

 private:
  RelayUi& ui_;
  std::deque<std::unique_ptr<ByteStream>> clients_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_WAITING_ROOM_H_
