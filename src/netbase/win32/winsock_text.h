// Text forms of a Winsock socket's addresses, for status lines. Any thread.
#ifndef DIDEDUDU_NETBASE_WIN32_WINSOCK_TEXT_H_
#define DIDEDUDU_NETBASE_WIN32_WINSOCK_TEXT_H_

#include <winsock2.h>

#include <string>

namespace didedudu {

// The local or the remote address of `s` as socketAddressText; empty on
// failure.
std::string localAddressText(SOCKET s);
std::string peerAddressText(SOCKET s);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_WIN32_WINSOCK_TEXT_H_
