#include "relay/traffic_log.h"

#include <cstdio>

namespace didedudu {

void FileTrafficLog::append(std::string_view prefix, std::string_view bytes) {
  std::FILE* file = std::fopen(path_.c_str(), "a+b");
  if (file == nullptr) return;  // an unwritable log never stops the relay
  std::fwrite(prefix.data(), 1, prefix.size(), file);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace didedudu
