// Where ProxySettings live between runs. Implementations: the registry
// (Windows), a settings file (Linux), an in-memory map (tests).
#ifndef DIDEDUDU_SETTINGS_SETTINGS_STORE_H_
#define DIDEDUDU_SETTINGS_SETTINGS_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/status.h"

namespace didedudu {

// One thread at a time uses a store (the UI thread in the programs); the
// caller owns it and passes it by reference for each load or save.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Reads a value; nullopt when the store or the value is missing or cannot
  // be read. Text is returned with all its bytes: the caller applies the
  // length rule. Whether a value of the other kind reads as missing is the
  // store's own rule: the settings file and the in-memory store say
  // missing, the registry reads whatever bytes the value holds.
  virtual std::optional<std::string> readText(std::string_view name) = 0;
  virtual std::optional<uint32_t> readNumber(std::string_view name) = 0;

  // Saving is one batch: beginWrite, the writes, endWrite. beginWrite
  // fails, saying why, when the store cannot be opened for writing, in
  // which case the caller makes no further call for this batch. Values
  // written in a batch become visible together at endWrite, which fails
  // when the store could not keep them (how much of the batch then holds
  // is the store's own rule). The messages name the store ("cannot save
  // the settings to PATH: REASON").
  virtual Status beginWrite() = 0;
  virtual void writeText(std::string_view name, std::string_view value) = 0;
  virtual void writeNumber(std::string_view name, uint32_t value) = 0;
  virtual Status endWrite() = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_SETTINGS_SETTINGS_STORE_H_
