// The relay's error messages, shown to the user exactly as written.
#ifndef DIDEDUDU_RELAY_RELAY_MESSAGES_H_
#define DIDEDUDU_RELAY_RELAY_MESSAGES_H_

#include <string>

namespace didedudu {

inline constexpr char kCreateServiceSocketFailed[] =
    "Failed to create service socket";
inline constexpr char kBindServicePortFailed[] =
    "Failed to bind to service port";
inline constexpr char kListenServicePortFailed[] =
    "Failed to listen on service port";
inline constexpr char kNegotiateClientFailed[] =
    "Failed to negotiate connection with mud client";
inline constexpr char kResolveGameHostFailed[] =
    "Failed to resolve Orlith hostname";
inline constexpr char kRegisterSocketsFailed[] =
    "Failed to connect sockets to event loop";

inline constexpr char kTlsGameFailed[] =
    "Failed to set up a secure connection to Orlith";

// "Failed to connect to Orlith (error N)", N the socket error number.
inline std::string connectGameFailedMessage(int error) {
  return "Failed to connect to Orlith (error " + std::to_string(error) + ")";
}

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_MESSAGES_H_
