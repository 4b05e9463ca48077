/*
 * Holds each setting in a map as either text or a number. A read succeeds only when the stored
 * kind is the one asked for, and a write replaces whatever stood under the name, of either kind.
 */
#include "settings/memory_settings_store.h"

namespace didedudu {

std::optional<std::string> MemorySettingsStore::readText(
    std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::nullopt;
}

std::optional<uint32_t> MemorySettingsStore::readNumber(std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  if (const auto* number = std::get_if<uint32_t>(&it->second)) return *number;
  return std::nullopt;
}

void MemorySettingsStore::writeText(std::string_view name,
                                    std::string_view value) {
  // Takes effect at once, even when endWrite() then reports the batch as not kept.
  values[std::string(name)] = std::string(value);
}

void MemorySettingsStore::writeNumber(std::string_view name, uint32_t value) {
  values[std::string(name)] = value;
}

}  // namespace didedudu
