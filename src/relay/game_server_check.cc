/*
 * Screens a game address so that the relay does not link to itself. gameServerFault asks
 * isThisMachine about the host only when the port equals the service port, and gameServerFaultLine
 * words the resulting fault for the client. portOfAddress stands apart and reads the port out of
 * an address text. No state is kept between calls.
 */
#include "relay/game_server_check.h"

#include "settings/settings_check.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

std::string_view unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

std::optional<std::uint16_t> portOfAddress(std::string_view address) {
  const size_t colon = address.rfind(':');
  // A colon in last place, as in "host:", leaves no digits and gives nullopt instead of port 0.
  if (colon == std::string_view::npos || colon + 1 >= address.size())
    return std::nullopt;
  uint32_t port = 0;
  for (char c : address.substr(colon + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
    // Testing after each digit keeps the next step at 655359 at most, so a long run of digits
    // cannot overflow; "65536" yields nullopt.
    if (port > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(port);
}

bool isThisMachine(std::string_view host, std::string_view listen_address) {
  host = unbracketed(host);
  if (host.empty()) return false;
  if (isLoopbackListenAddress(host)) return true;
  std::string lower;
  for (char c : host) lower += asciiLower(c);
  // A name under .localhost resolves to loopback by convention.
  constexpr std::string_view kLocalSuffix = ".localhost";
  // Strictly longer, so at least one character must precede the suffix: "mud.localhost" matches
  // here, ".localhost" alone does not.
  if (lower.size() > kLocalSuffix.size() &&
      lower.compare(lower.size() - kLocalSuffix.size(), kLocalSuffix.size(),
                    kLocalSuffix) == 0)
    return true;
  constexpr std::string_view kMapped = "::ffff:";
  if (lower.rfind(kMapped, 0) == 0 &&
      isLoopbackListenAddress(lower.substr(kMapped.size())))
    return true;
  if (lower == "0.0.0.0" || lower == "::" || lower == "0:0:0:0:0:0:0:0")
    return true;
  return equalsIgnoreAsciiCase(host, unbracketed(listen_address));
}

std::optional<GameServerFault> gameServerFault(std::string_view host,
                                               std::int32_t port,
                                               std::string_view listen_address,
                                               std::uint16_t service_port) {
  if (host.empty()) return GameServerFault::kNoneSet;
  // The port is compared at full width: 69536 does not pass for service port 4000, as it would if
  // cut to 16 bits.
  if (port == service_port && isThisMachine(host, listen_address))
    return GameServerFault::kOwnServicePort;
  return std::nullopt;
}

std::string gameServerFaultLine(GameServerFault fault, std::string_view game,
                                std::string_view hint) {
  std::string line = "DideduDU: ";
  switch (fault) {
    case GameServerFault::kNoneSet:
      line += "no game server set";
      break;
    case GameServerFault::kOwnServicePort:
      line += "the game server ";
      line += game;
      line +=
          " is DideduDU's own service port, where your MUD client connects; "
          "name the game's own address";
      break;
  }
  line += "; ";
  line += hint;
  return line;
}

}  // namespace didedudu
