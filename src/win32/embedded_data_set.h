// The equipment data set that travels inside didedudu.exe as resource
// "binary" 130: its sealed database image (db/database_image.h).
#ifndef DIDEDUDU_WIN32_EMBEDDED_DATA_SET_H_
#define DIDEDUDU_WIN32_EMBEDDED_DATA_SET_H_

#include <windows.h>

#include <optional>
#include <string_view>

namespace didedudu {

// The bytes of the resource, where they lie in the loaded image (valid as
// long as `module` stays loaded, i.e. for the whole run for the program's
// own module); nullopt when the resource is not found, not loaded or not
// locked.
std::optional<std::string_view> findEmbeddedDataSet(HMODULE module);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_EMBEDDED_DATA_SET_H_
