/*
 * Builds the wording that names the game server in client lines and status notes. The functions
 * share no state and return text without a line end, so callers such as GameConnector::fail add
 * "\r\n" themselves.
 */
#include "relay/game_address_text.h"

#include "relay/game_server_check.h"
#include "tls/certificate_trust.h"

namespace didedudu {

std::string unreachableLine(const std::string& host, std::int32_t port,
                            const std::string& cause) {
  // Never empty from here on, so why[0] is valid. "Connection refused" gets a small c, while "TLS
  // handshake failed" stays, its second letter being a capital too.
  std::string why = cause.empty() ? "no answer" : cause;
  // The system's texts begin with a capital; mid-line they should not.
  if (why[0] >= 'A' && why[0] <= 'Z' &&
      (why.size() < 2 || !(why[1] >= 'A' && why[1] <= 'Z')))
    why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return "DideduDU: cannot reach " + host + ":" + std::to_string(port) + ": " +
         why;
}

std::string describeGame(const std::string& host, const std::string& address) {
  if (address.rfind(host + ":", 0) == 0 ||
      address.rfind("[" + host + "]:", 0) == 0)
    return address;
  return host + " (" + address + ")";
}

}  // namespace didedudu

namespace didedudu {

std::string runDescription(const ProxySettings& settings,
                           const std::string& hint) {
  if (settings.host_name.empty()) return "; no game server set: " + hint;
  std::string text =
      " for " + gameTrustKey(settings.host_name, settings.host_port);
  text += settings.tls ? " (TLS" : " (no TLS";
  // Zero or a negative value reads as off.
  text += settings.keep_link > 0
              ? ", keep link " + std::to_string(settings.keep_link) + " s"
              : std::string(", keep link off");
  text += settings.mxp ? ", MXP on)" : ", MXP off)";
  // Told at once, not only to the first client.
  if (gameServerFault(settings.host_name, settings.host_port,
                      settings.listen_address,
                      static_cast<std::uint16_t>(settings.service_port))) {
    // Drops the line's own 10-character "DideduDU: " prefix, as this continues a sentence.
    text += "; but " + gameServerFaultLine(
                           GameServerFault::kOwnServicePort,
                           gameTrustKey(settings.host_name, settings.host_port),
                           hint)
                           .substr(std::string_view("DideduDU: ").size());
  }
  return text;
}

}  // namespace didedudu
