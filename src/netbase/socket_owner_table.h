// The kernel's table of TCP connections (/proc/net/tcp and tcp6), which
// names the user owning each socket: read by the Linux driver, and by the
// Windows one when it runs on Wine, whose own connection table names no
// owning process. Pure functions: any thread.
#ifndef DIDEDUDU_NETBASE_SOCKET_OWNER_TABLE_H_
#define DIDEDUDU_NETBASE_SOCKET_OWNER_TABLE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform_sockets.h"

namespace didedudu {

// The uid of the socket whose local address is `peer` and whose remote
// address is `local`, in a table of /proc/net/tcp or /proc/net/tcp6 form;
// the addresses as the table writes them ("0100007F:0FA0"). nullopt when
// no row matches.
std::optional<unsigned long> findSocketOwner(std::string_view table,
                                             std::string_view peer,
                                             std::string_view local);

// An IPv4 or IPv6 address as the table writes it: each 32-bit word of the
// address as a host-order number in hex, a colon, the port in hex.
std::string socketTableAddress(const sockaddr_storage& address);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_SOCKET_OWNER_TABLE_H_
