/*
 * Finds, loads and locks one resource and returns a view of its bytes in place, without a copy.
 */
#include "win32/embedded_data_set.h"

#include "resource.h"

namespace didedudu {

std::optional<std::string_view> findEmbeddedDataSet(HMODULE module) {
  HRSRC info =
      FindResourceA(module, MAKEINTRESOURCEA(IDR_EQDATA), EQDATA_RESOURCE_TYPE);
  if (info == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, info);
  if (loaded == nullptr) return std::nullopt;
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return std::nullopt;
  // The length comes from the resource's entry, so zero bytes inside the data do not cut it short.
  return std::string_view(static_cast<const char*>(bytes),
                          SizeofResource(module, info));
}

}  // namespace didedudu
