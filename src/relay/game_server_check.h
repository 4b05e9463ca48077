// Whether the game server the settings name can be linked to at all: one
// must be set, and it must not be this program's own service port, where a
// client would be linked back to itself and then told to wait for itself.
// Pure functions: any thread.
#ifndef DIDEDUDU_RELAY_GAME_SERVER_CHECK_H_
#define DIDEDUDU_RELAY_GAME_SERVER_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace didedudu {

// What a front end tells a player about where the game server is set,
// when the relay has none it can use.
inline constexpr char kDefaultGameServerHint[] =
    "set the game server in the settings";

enum class GameServerFault {
  kNoneSet,         // `host name` is empty
  kOwnServicePort,  // the game is the service port on this machine
};

// The port of a "HOST:PORT" or "[V6]:PORT" text (a listener's or a peer's
// name); nullopt when it ends in no port.
std::optional<std::uint16_t> portOfAddress(std::string_view address);

// Whether `host` names this machine in a way that reaches a listener on
// `listen_address`: a loopback name or address (localhost, 127.0.0.0/8,
// ::1, their IPv4-mapped forms), the wildcard addresses 0.0.0.0 and ::, or
// the listen address itself. Brackets around an IPv6 address are allowed.
bool isThisMachine(std::string_view host, std::string_view listen_address);

// The fault of a game at `host`:`port` for a relay whose listener took
// `service_port` on `listen_address`, or nullopt. Checked on the host name
// as set before the look-up, and on each address found after it.
std::optional<GameServerFault> gameServerFault(std::string_view host,
                                               std::int32_t port,
                                               std::string_view listen_address,
                                               std::uint16_t service_port);

// The line a client gets for `fault` (without its line end), ending with
// `hint`: "DideduDU: no game server set; set \"host name\" in ...".
// `game` is the game as set ("localhost:4000"), named for kOwnServicePort.
std::string gameServerFaultLine(GameServerFault fault, std::string_view game,
                                std::string_view hint);

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_GAME_SERVER_CHECK_H_
