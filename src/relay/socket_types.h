// Small value types shared by the relay and the socket drivers.
#ifndef DIDEDUDU_RELAY_SOCKET_TYPES_H_
#define DIDEDUDU_RELAY_SOCKET_TYPES_H_

#include <cstdint>

namespace didedudu {

// Names one socket. Every event carries the id of the socket it belongs to,
// so the relay can drop an event that was queued for a connection it has
// since closed. A driver gives each open socket an id different from that
// of every other open socket and avoids reusing ids where it can (the
// Linux driver counts up; the Windows driver may use the SOCKET value,
// see ConnectionRelay on why that is safe there). 0 is never an id.
using SocketId = std::uint64_t;
inline constexpr SocketId kNoSocket = 0;

// Whose connection a socket is: the MUD client's or the game server's.
enum class SocketRole { kClient, kServer };

// What a driver reports for a registered socket. Each driver maps its own
// notification onto these (the Windows driver from FD_READ, FD_WRITE and
// FD_CLOSE).
enum class SocketEvent : int {
  kReadable,  // receive() may return data, end of stream or an error
  kWritable,  // send() may take bytes again after it would have blocked
  kClosed,    // the peer closed; what it sent before can still be
              // received, and receive() then reports end of stream
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_SOCKET_TYPES_H_
