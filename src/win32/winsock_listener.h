// The service port's listening socket in the Winsock driver.
#ifndef DIDEDUDU_WIN32_WINSOCK_LISTENER_H_
#define DIDEDUDU_WIN32_WINSOCK_LISTENER_H_

#include <winsock2.h>

#include <functional>
#include <memory>

#include "relay/listener.h"

namespace didedudu {

class WinsockNetwork;

// Owns a bound, listening socket, made non-blocking by WSAAsyncSelect for
// FD_ACCEPT, which reaches `window` as WM_SOCKET_READY and from there,
// through `network`, the relay's `ready` while accepting. UI thread only;
// `network` outlives it.
class WinsockListener : public Listener {
 public:
  WinsockListener(SOCKET socket, HWND window, WinsockNetwork& network);
  ~WinsockListener() override;

  // True when the event selection could be set up.
  bool valid() const { return valid_; }

  // Also posts one readiness, so clients that came while it did not
  // accept are taken (Winsock tells of them only once).
  void startAccepting(std::function<void()> ready) override;
  void stopAccepting() override;
  Expected<std::unique_ptr<ByteStream>> accept() override;
  void close() override;
  std::string localName() const override;

 private:
  SOCKET socket_;
  HWND window_;
  WinsockNetwork& network_;
  bool valid_ = false;
  bool watched_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_LISTENER_H_
