// Text forms of Winsock errors and addresses, for error causes and status.
#ifndef DIDEDUDU_WIN32_WINSOCK_TEXT_H_
#define DIDEDUDU_WIN32_WINSOCK_TEXT_H_

#include <winsock2.h>

#include <string>

namespace didedudu {

// The system's description of a socket error number ("No connection could
// be made ..."), or "error N" when it has none.
std::string socketErrorText(int error);

// The local or the remote address of `s` as socketAddressText; empty on
// failure.
std::string localAddressText(SOCKET s);
std::string peerAddressText(SOCKET s);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_TEXT_H_
