#include "session/failure_text.h"

namespace didedudu {

std::string databaseStartText(const Status& status) {
  switch (status.code()) {
    case Status::Code::kUnavailable:
      return kDbInitFailedMessage;
    case Status::Code::kCorruption:
      return kCorruptExeMessage;
    default:
      return status.message();
  }
}

std::string relayFailureText(RelayFailure failure, const Status& why) {
  switch (failure) {
    case RelayFailure::kCreateServiceSocket:
      return "Failed to create service socket";
    case RelayFailure::kBindServicePort:
      return "Failed to bind to service port";
    case RelayFailure::kListenServicePort:
      return "Failed to listen on service port";
    case RelayFailure::kNegotiateClient:
      return "Failed to negotiate connection with mud client";
    case RelayFailure::kResolveGameHost:
      return "Failed to resolve Orlith hostname";
    case RelayFailure::kConnectGame:
      return "Failed to connect to Orlith (error " +
             std::to_string(why.systemError()) + ")";
    case RelayFailure::kTlsGame:
      return "Failed to set up a secure connection to Orlith";
    case RelayFailure::kRegisterSockets:
      return "Failed to connect sockets to event loop";
    case RelayFailure::kNoGameServer:
      return "No game server set";
    case RelayFailure::kGameIsServicePort:
      return "The game server is DideduDU's own service port";
  }
  return "";
}

}  // namespace didedudu
