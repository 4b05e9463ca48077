// Where the trust decided for each game's certificate is kept between runs:
// one value per game, named by its HOST:PORT.
#ifndef DIDEDUDU_TLS_FINGERPRINT_STORE_H_
#define DIDEDUDU_TLS_FINGERPRINT_STORE_H_

#include <optional>
#include <string>

#include "util/status.h"

namespace didedudu {

// Implementations: the settings file's `tls fingerprint HOST:PORT = VALUE`
// lines (Linux), the `tls fingerprints` registry subkey (Windows), a map
// (tests). Used on the UI thread only. Each call reads or writes the
// store itself, so a value removed by hand counts from the next connect.
// Values of other games are never touched.
class FingerprintStore {
 public:
  virtual ~FingerprintStore() = default;

  // The value saved for `game` ("game.example.org:4000"), as written;
  // nullopt when there is none; a failure when the store, or the value,
  // cannot be read (a pin that cannot be read must never pass for no pin).
  virtual Expected<std::optional<std::string>> saved(
      const std::string& game) = 0;

  // Saves `value` for `game` at once; fails, with the reason, when it
  // could not be kept.
  virtual Status save(const std::string& game, const std::string& value) = 0;

  // How the player drops the value of `game`, to be told after "to trust
  // the new certificate, " ("remove the line \"tls fingerprint ...\" from
  // PATH").
  virtual std::string howToForget(const std::string& game) const = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TLS_FINGERPRINT_STORE_H_
