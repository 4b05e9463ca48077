// The relay's Network on POSIX sockets.
#ifndef DIDEDUDU_POSIX_POSIX_NETWORK_H_
#define DIDEDUDU_POSIX_POSIX_NETWORK_H_

#include <functional>
#include <memory>
#include <string>

#include "posix/poll_loop.h"
#include "relay/network.h"

namespace didedudu {

// Sockets it makes, listeners and connects under way are watched by
// `loop`, which must outlive them. UI thread, but for the Resolver.
class PosixNetwork : public Network {
 public:
  explicit PosixNetwork(PollLoop& loop) : loop_(loop) {}

  Expected<std::shared_ptr<Listener>> openListener(
      const std::string& address, std::uint16_t port) override;
  // getaddrinfo; holds nothing of this object.
  Resolver resolver() override;
  // A non-blocking connect whose end the loop reports (writable, then
  // SO_ERROR).
  Expected<std::unique_ptr<PendingConnect>> startConnect(
      const PeerAddress& address,
      std::function<void(Expected<std::unique_ptr<ByteStream>>)> done)
      override;
  Status timedOut() const override;

 private:
  PollLoop& loop_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POSIX_NETWORK_H_
