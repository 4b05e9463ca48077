// Which local user holds the other end of a loopback TCP connection.
#ifndef DIDEDUDU_POSIX_SOCKET_OWNER_H_
#define DIDEDUDU_POSIX_SOCKET_OWNER_H_

#include <optional>
#include <string>
#include <string_view>

namespace didedudu {

// The uid of the socket whose local address is `peer` and whose remote
// address is `local`, in a table of /proc/net/tcp or /proc/net/tcp6 form;
// the addresses as the table writes them ("0100007F:0FA0"). nullopt when
// no row matches.
std::optional<unsigned long> findSocketOwner(std::string_view table,
                                             std::string_view peer,
                                             std::string_view local);

// The uid, in decimal, of the user owning the socket at the other end of
// `fd`'s connection, looked up in /proc/net/tcp and tcp6 (only a peer on
// this machine has a row there); nullopt when none is found. Any thread.
std::optional<std::string> peerSocketOwner(int fd);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_SOCKET_OWNER_H_
