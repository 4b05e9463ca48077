#include "relay/traffic_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace didedudu {
namespace {

#ifdef _WIN32
constexpr char kAppendMode[] = "a+bN";  // N: not inherited
#else
constexpr char kAppendMode[] = "a+be";  // e: close on exec
#endif

}  // namespace

void FileTrafficLog::append(std::string_view prefix, std::string_view bytes) {
  // "e": not inherited by a program started meanwhile (a clipboard tool).
  std::FILE* file = std::fopen(path_.c_str(), kAppendMode);
  if (file == nullptr) {
    // An unwritable log never stops the relay, but the player hears of it.
    const int error = errno;
    if (report_ && !reported_)
      report_("cannot write the traffic log " + path_ + ": " +
              std::strerror(error));
    reported_ = true;
    return;
  }
  std::fwrite(prefix.data(), 1, prefix.size(), file);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace didedudu
