#include "relay/text_saving.h"

namespace didedudu {

std::string sizeText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB"};
  std::uint64_t unit = 1000;
  for (const char* name : kUnits) {
    // Tenths of this unit, rounded; a value that rounds up to 1000 of it
    // is told in the next unit.
    const std::uint64_t tenth = unit / 10;
    const std::uint64_t tenths =
        bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
    if (tenths < 10000 || name == kUnits[4])
      return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
             " " + name;
    unit *= 1000;
  }
  return std::string();
}

std::string textSavingText(std::uint64_t text_bytes, std::uint64_t wire_bytes) {
  return sizeText(text_bytes) + " of text in " + sizeText(wire_bytes);
}

}  // namespace didedudu
