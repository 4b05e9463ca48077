#include "relay/traffic_log.h"

namespace didedudu {

void FileTrafficLog::append(std::string_view prefix, std::string_view bytes) {
  record_.assign(prefix);
  record_.append(bytes);
  const std::string problem = files_.append(name_, record_);
  if (problem.empty()) return;
  // An unwritable log never stops the relay, but the player hears of it.
  if (report_ && !reported_) report_(message(problem));
  reported_ = true;
}

std::string FileTrafficLog::checkAtStart() {
  const std::string problem = files_.inspect(name_);
  if (problem.empty()) return problem;
  reported_ = true;
  return message(problem);
}

std::string FileTrafficLog::message(const std::string& problem) const {
  return name_ + " " + problem + "; the traffic is not logged";
}

}  // namespace didedudu
