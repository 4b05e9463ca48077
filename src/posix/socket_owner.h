// Which local user holds the other end of a loopback TCP connection
// (findSocketOwner reads the kernel's table).
#ifndef DIDEDUDU_POSIX_SOCKET_OWNER_H_
#define DIDEDUDU_POSIX_SOCKET_OWNER_H_

#include <optional>
#include <string>
#include <string_view>

#include "netbase/socket_owner_table.h"

namespace didedudu {

// The uid, in decimal, of the user owning the socket at the other end of
// `fd`'s connection, looked up in /proc/net/tcp and tcp6 (only a peer on
// this machine has a row there); nullopt when none is found. Any thread.
std::optional<std::string> peerSocketOwner(int fd);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_SOCKET_OWNER_H_
