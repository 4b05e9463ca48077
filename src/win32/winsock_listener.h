// The service port's listening socket in the Winsock driver.
#ifndef DIDEDUDU_WIN32_WINSOCK_LISTENER_H_
#define DIDEDUDU_WIN32_WINSOCK_LISTENER_H_

#include <winsock2.h>

#include <mutex>

#include "relay/listener.h"

namespace didedudu {

// Owns a bound, listening socket. accept() waits on the socket's FD_ACCEPT
// event together with a wake-up event that close() signals, so closing the
// listener from the UI thread ends a waiting accept() at once. The socket
// is closed inside close() (refusing the backlog) but only under the lock
// that accept() holds while it uses the socket, so the connection thread
// can never accept on a socket number that has been closed and reused.
class WinsockListener : public Listener {
 public:
  // Takes `socket`; `accepted_event_window` is handed to every accepted
  // connection for its events.
  WinsockListener(SOCKET socket, HWND accepted_event_window);
  ~WinsockListener() override;

  // True when the events could be set up; a listener that is not valid
  // fails every accept().
  bool valid() const {
    return accept_event_ != WSA_INVALID_EVENT && wake_event_ != nullptr;
  }

  AcceptResult accept() override;
  void close() override;
  std::string localName() const override;

 private:
  mutable std::mutex mutex_;  // guards socket_ and closed_
  SOCKET socket_;
  bool closed_ = false;
  HWND accepted_event_window_;
  WSAEVENT accept_event_ = WSA_INVALID_EVENT;
  HANDLE wake_event_ = nullptr;  // manual reset, set by close()
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_LISTENER_H_
