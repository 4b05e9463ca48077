// Small value types shared by the relay and the socket drivers.
#ifndef DIDEDUDU_RELAY_SOCKET_TYPES_H_
#define DIDEDUDU_RELAY_SOCKET_TYPES_H_

#include <cstdint>

namespace didedudu {

// Names one socket, for the drivers' own bookkeeping and the relay's
// state queries. A driver gives each open socket an id different from
// that of every other open socket (the Linux driver counts up; the
// Windows driver uses the SOCKET value). 0 is never an id.
using SocketId = std::uint64_t;
inline constexpr SocketId kNoSocket = 0;

// Whose connection a socket is: the MUD client's or the game server's.
enum class SocketRole { kClient, kServer };

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_SOCKET_TYPES_H_
