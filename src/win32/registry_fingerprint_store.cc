#include "win32/registry_fingerprint_store.h"

namespace didedudu {

bool RegistryFingerprintStore::save(const std::string& game,
                                    const std::string& value,
                                    std::string* why) {
  if (!store_.beginWrite()) {
    *why = "the registry key cannot be opened for writing";
    return false;
  }
  store_.writeText(game, value);
  if (!store_.endWrite()) {
    *why = "the registry did not keep the value";
    return false;
  }
  return true;
}

}  // namespace didedudu
