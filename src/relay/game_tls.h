// What TLS to the game needs of a front end.
#ifndef DIDEDUDU_RELAY_GAME_TLS_H_
#define DIDEDUDU_RELAY_GAME_TLS_H_

#include <functional>
#include <memory>
#include <string>

#include "tls/fingerprint_store.h"
#include "tls/tls_engine.h"
#include "util/status.h"

namespace didedudu {

// Given to ConnectionRelay::setGameTls; both borrowed things outlive the
// relay. Called on the UI thread.
struct GameTls {
  // A client engine for a game named `host` as set: the name sent as SNI
  // (when it is a name, not an address) and the one the certificate must
  // carry; fails, with the reason, when none can be made.
  std::function<Expected<std::unique_ptr<TlsEngine>>(const std::string& host)>
      make_engine;
  FingerprintStore* fingerprints = nullptr;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_GAME_TLS_H_
