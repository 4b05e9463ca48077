// A SettingsStore kept in memory: for tests, and for runs that must not
// touch the player's stored settings.
#ifndef DIDEDUDU_SETTINGS_MEMORY_SETTINGS_STORE_H_
#define DIDEDUDU_SETTINGS_MEMORY_SETTINGS_STORE_H_

#include <map>
#include <string>
#include <variant>

#include "settings/settings_store.h"

namespace didedudu {

// Its fields are open for a test to set and look at; not synchronised.
class MemorySettingsStore : public SettingsStore {
 public:
  using Value = std::variant<std::string, uint32_t>;

  std::optional<std::string> readText(std::string_view name) override;
  std::optional<uint32_t> readNumber(std::string_view name) override;
  Status beginWrite() override {
    if (writable) return Status();
    return Status(Status::Code::kIoError, "the store is read-only");
  }
  void writeText(std::string_view name, std::string_view value) override;
  void writeNumber(std::string_view name, uint32_t value) override;
  Status endWrite() override {
    ++saves;
    if (keeps) return Status();
    return Status(Status::Code::kIoError, "the store did not keep the batch");
  }

  std::map<std::string, Value, std::less<>> values;
  bool writable = true;  // false: beginWrite refuses
  bool keeps = true;     // false: endWrite says the batch was not kept
  int saves = 0;         // completed write batches
};

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_MEMORY_SETTINGS_STORE_H_
