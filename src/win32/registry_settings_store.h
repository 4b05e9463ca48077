// The Windows settings store: values of one key under HKEY_CURRENT_USER.
#ifndef DIDEDUDU_WIN32_REGISTRY_SETTINGS_STORE_H_
#define DIDEDUDU_WIN32_REGISTRY_SETTINGS_STORE_H_

#include <windows.h>

#include <string>

#include "settings/settings_store.h"

namespace didedudu {

// Where the program keeps its settings.
inline constexpr char kRegistryKeyPath[] = "Software\\Orlith EQ Proxy";

// Each read opens the key for reading (creating it when it is missing) and
// closes it again; a write batch holds the key open for writing from
// beginWrite to endWrite. Values are read without looking at their type:
//  - readText offers a 256-byte buffer and returns the bytes the value
//    holds without the one zero byte that terminates a REG_SZ, so a text
//    of 255 characters fits and one of 256 fails (nullopt);
//  - readNumber offers a 4-byte buffer (zeroed first) and returns what it
//    holds; a value longer than 4 bytes fails.
// Text is written as REG_SZ with its terminating zero, numbers as
// REG_DWORD; endWrite says whether every write of the batch worked (the
// program does not report it). Not thread-safe; used on the UI thread
// only.
class RegistrySettingsStore : public SettingsStore {
 public:
  // `key_path` is relative to HKEY_CURRENT_USER; tests use a scratch key.
  explicit RegistrySettingsStore(std::string key_path = kRegistryKeyPath)
      : key_path_(std::move(key_path)) {}
  ~RegistrySettingsStore() override;  // ends an unfinished write batch
  RegistrySettingsStore(const RegistrySettingsStore&) = delete;
  RegistrySettingsStore& operator=(const RegistrySettingsStore&) = delete;

  std::optional<std::string> readText(std::string_view name) override;
  std::optional<uint32_t> readNumber(std::string_view name) override;
  Status beginWrite() override;
  void writeText(std::string_view name, std::string_view value) override;
  void writeNumber(std::string_view name, uint32_t value) override;
  Status endWrite() override;

 private:
  // Reads at most `capacity` bytes of a value into *out; false when the
  // key cannot be opened or the value is missing or larger.
  bool readRaw(std::string_view name, DWORD capacity, std::string* out);

  std::string key_path_;
  HKEY write_key_ = nullptr;
  bool write_failed_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_REGISTRY_SETTINGS_STORE_H_
