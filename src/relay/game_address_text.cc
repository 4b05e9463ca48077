/*
 * Words the client's failure line and the game's display name from the host, port and address
 * given.
 */
#include "relay/game_address_text.h"

namespace didedudu {

std::string unreachableLine(const std::string& host, std::int32_t port,
                            const std::string& cause) {
  // Never empty from here on, so why[0] exists; "Connection refused" loses its capital, "TLS
  // error" keeps its own.
  std::string why = cause.empty() ? "no answer" : cause;
  // The system's texts begin with a capital; mid-line they should not.
  if (why[0] >= 'A' && why[0] <= 'Z' &&
      (why.size() < 2 || !(why[1] >= 'A' && why[1] <= 'Z')))
    why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return "DideduDU: cannot reach " + host + ":" + std::to_string(port) + ": " +
         why;
}

std::string describeGame(const std::string& host, const std::string& address) {
  // The bracketed form is for IPv6: host "::1" matches "[::1]:4000".
  if (address.rfind(host + ":", 0) == 0 ||
      address.rfind("[" + host + "]:", 0) == 0)
    return address;
  return host + " (" + address + ")";
}

}  // namespace didedudu
