#include "win32/registry_fingerprint_store.h"

#include <windows.h>

namespace didedudu {

Expected<std::optional<std::string>> RegistryFingerprintStore::saved(
    const std::string& game) {
  // No key or no value is no pin; any other failure must not read as one.
  const auto failed = [&](LONG status) {
    return Status(Status::Code::kIoError,
                  "the registry value " + game + " cannot be read (error " +
                      std::to_string(status) + ")",
                  static_cast<int>(status));
  };
  HKEY key = nullptr;
  LONG status =
      RegOpenKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
  if (status != ERROR_SUCCESS) return failed(status);
  std::string value(256, '\0');
  DWORD size = static_cast<DWORD>(value.size());
  DWORD type = 0;
  status = RegQueryValueExA(key, game.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
  if (status != ERROR_SUCCESS) return failed(status);
  value.resize(size);
  // The terminator of a REG_SZ is not part of the text.
  if (!value.empty() && value.back() == '\0') value.pop_back();
  return std::optional<std::string>(std::move(value));
}

Status RegistryFingerprintStore::save(const std::string& game,
                                      const std::string& value) {
  if (Status opened = store_.beginWrite(); !opened.ok()) return opened;
  store_.writeText(game, value);
  return store_.endWrite();
}

}  // namespace didedudu
