// The relay's Network on POSIX sockets.
#ifndef DIDEDUDU_POSIX_POSIX_NETWORK_H_
#define DIDEDUDU_POSIX_POSIX_NETWORK_H_

#include <string>

#include "posix/poll_loop.h"
#include "relay/network.h"

namespace didedudu {

// Sockets it makes are watched by `loop`, which must outlive them.
// openListener runs on the UI thread; lookUp and connect on a connection
// thread. Connects wait in poll() together with a cancel pipe, so that
// cancelConnects() can end them at shutdown.
class PosixNetwork : public Network {
 public:
  explicit PosixNetwork(PollLoop& loop);
  ~PosixNetwork() override;
  PosixNetwork(const PosixNetwork&) = delete;
  PosixNetwork& operator=(const PosixNetwork&) = delete;

  ListenResult openListener(const std::string& address,
                            std::uint16_t port) override;
  LookupResult lookUp(const std::string& host,
                      const std::string& service) override;
  ConnectResult connect(const PeerAddress& address,
                        std::chrono::milliseconds timeout) override;

  // Makes every connect in progress, and every later one, fail at once.
  // Any thread.
  void cancelConnects();

 private:
  PollLoop& loop_;
  int cancel_read_ = -1;
  int cancel_write_ = -1;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POSIX_NETWORK_H_
