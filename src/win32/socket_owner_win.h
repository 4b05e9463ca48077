// Which local user holds the other end of a loopback TCP connection, on
// Windows.
#ifndef DIDEDUDU_WIN32_SOCKET_OWNER_WIN_H_
#define DIDEDUDU_WIN32_SOCKET_OWNER_WIN_H_

#include <winsock2.h>

#include <optional>
#include <string>

namespace didedudu {

// The SID, as text, of the user of the process that owns the connection at
// the other end of `socket` (found in GetExtendedTcpTable, then the
// process's token); on Wine, whose table seldom names the process,
// "unix:UID" of the host user owning it (the host's /proc/net/tcp). nullopt
// when it cannot be found (a peer on another machine, a process this user may
// not look into): an unknown user is never taken for ours. Any thread.
std::optional<std::string> peerSocketOwner(SOCKET socket);

// Turns on TCP keep-alive: after 60 s idle, every 15 s, 4 probes where the
// system lets the count be set.
void enableSocketKeepAlive(SOCKET socket);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_SOCKET_OWNER_WIN_H_
