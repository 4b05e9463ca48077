// The relay's platform sockets on Windows: listener, look-up and connect.
#ifndef DIDEDUDU_WIN32_WINSOCK_NETWORK_H_
#define DIDEDUDU_WIN32_WINSOCK_NETWORK_H_

#include <winsock2.h>

#include <atomic>

#include "relay/network.h"

namespace didedudu {

// Needs Winsock started (WSAStartup) for as long as it is used. Every
// socket it makes sends its events to the event window set last (the main
// window), which must be set before the first openListener. Keeps no other
// state, so look-up and connect may run on the connection thread while the
// UI thread opens a listener.
class WinsockNetwork : public Network {
 public:
  void setEventWindow(HWND window) { event_window_.store(window); }

  // See openListenSocket (src/netbase) for the address and its failures.
  ListenResult openListener(const std::string& address,
                            std::uint16_t port) override;
  // getaddrinfo for TCP stream addresses of either family.
  LookupResult lookUp(const std::string& host,
                      const std::string& service) override;
  // A blocking connect; on failure `error` is WSAGetLastError().
  ConnectResult connect(const PeerAddress& address,
                        std::chrono::milliseconds timeout) override;

 private:
  std::atomic<HWND> event_window_{nullptr};
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_NETWORK_H_
