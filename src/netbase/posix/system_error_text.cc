/*
 * Copies strerror's text into a string that the caller owns.
 */
#include "netbase/system_error_text.h"

#include <cstring>

namespace didedudu {

std::string systemErrorText(int error) { return std::strerror(error); }

}  // namespace didedudu
