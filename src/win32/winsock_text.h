// Text forms of Winsock errors and addresses, for error causes and status.
#ifndef DIDEDUDU_WIN32_WINSOCK_TEXT_H_
#define DIDEDUDU_WIN32_WINSOCK_TEXT_H_

#include <winsock2.h>

#include <string>

namespace didedudu {

// The system's description of a socket error number ("No connection could
// be made ..."), or "error N" when it has none.
std::string socketErrorText(int error);

// "127.0.0.1:4000" or "[::1]:4000"; empty for an address family other than
// IPv4 and IPv6.
std::string addressText(const sockaddr* address, int length);

// The local or the remote address of `s` as addressText; empty on failure.
std::string localAddressText(SOCKET s);
std::string peerAddressText(SOCKET s);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINSOCK_TEXT_H_
