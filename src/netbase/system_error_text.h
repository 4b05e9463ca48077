// The system's own words for an error number, for the causes that the
// drivers and front ends report. One per platform, chosen by the build
// (netbase/posix: strerror; netbase/win32: FormatMessage, which knows the
// Winsock codes too).
#ifndef DIDEDUDU_NETBASE_SYSTEM_ERROR_TEXT_H_
#define DIDEDUDU_NETBASE_SYSTEM_ERROR_TEXT_H_

#include <string>

namespace didedudu {

// "Connection refused" for ECONNREFUSED; on Windows "No connection could be
// made ..." for WSAECONNREFUSED, or "error N" when the system has no text.
// Any thread.
std::string systemErrorText(int error);

}  // namespace didedudu

#endif  // DIDEDUDU_NETBASE_SYSTEM_ERROR_TEXT_H_
