// The fingerprints of games' certificates in the registry.
#ifndef DIDEDUDU_WIN32_REGISTRY_FINGERPRINT_STORE_H_
#define DIDEDUDU_WIN32_REGISTRY_FINGERPRINT_STORE_H_

#include <optional>
#include <string>

#include "tls/fingerprint_store.h"
#include "win32/registry_settings_store.h"

namespace didedudu {

inline constexpr char kFingerprintsSubkey[] = "tls fingerprints";
// How a player trusts a changed certificate here: the tray program asks.
inline constexpr char kTrustInTheBox[] = "choose Yes in the box DideduDU shows";

// One REG_SZ value per game, named HOST:PORT, under the subkey
// `tls fingerprints` of the program's key; each saved at once, in a batch
// of its own, so no other value is touched. UI thread.
class RegistryFingerprintStore : public FingerprintStore {
 public:
  explicit RegistryFingerprintStore(
      std::string key_path = std::string(kRegistryKeyPath) + "\\" +
                             kFingerprintsSubkey)
      : key_path_(key_path), store_(std::move(key_path)) {}

  Expected<std::optional<std::string>> saved(const std::string& game) override;
  Status save(const std::string& game, const std::string& value) override;
  std::string howToForget(const std::string& /*game*/) const override {
    return kTrustInTheBox;
  }

 private:
  std::string key_path_;
  RegistrySettingsStore store_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_REGISTRY_FINGERPRINT_STORE_H_
