#include "win32/registry_fingerprint_store.h"

namespace didedudu {

Status RegistryFingerprintStore::save(const std::string& game,
                                      const std::string& value) {
  if (!store_.beginWrite()) {
    return Status(Status::Code::kIoError,
                  "the registry key cannot be opened for writing");
  }
  store_.writeText(game, value);
  if (!store_.endWrite()) {
    return Status(Status::Code::kIoError,
                  "the registry did not keep the value");
  }
  return Status();
}

}  // namespace didedudu
