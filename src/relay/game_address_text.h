// How the game server is named in the client's lines and status notes.
// Pure functions: any thread.
#ifndef DIDEDUDU_RELAY_GAME_ADDRESS_TEXT_H_
#define DIDEDUDU_RELAY_GAME_ADDRESS_TEXT_H_

#include <cstdint>
#include <string>

#include "settings/proxy_settings.h"

namespace didedudu {

// "DideduDU: cannot reach HOST:PORT: CAUSE", the line a client gets when
// the game cannot be reached, without its line end.
std::string unreachableLine(const std::string& host, std::int32_t port,
                            const std::string& cause);

// "127.0.0.1:4000" when the host name is the address, else
// "game.example.org (192.0.2.7:4000)".
std::string describeGame(const std::string& host, const std::string& address);

// The game and the options in force, as the start line shows them after
// the listener's address: " for game.example.org:4000 (TLS, keep link
// 60 s, MXP off)"; with no game server set, "; no game server set" and
// `hint`; with a game at the service port itself, that too (with `hint`).
std::string runDescription(const ProxySettings& settings,
                           const std::string& hint);

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_GAME_ADDRESS_TEXT_H_
