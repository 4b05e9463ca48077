// Command-line options of the console front end.
#ifndef DIDEDUDU_POSIX_CONSOLE_OPTIONS_H_
#define DIDEDUDU_POSIX_CONSOLE_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/status.h"

namespace didedudu {

struct ConsoleOptions {
  std::vector<std::string> queries;       // --query, in order
  std::optional<bool> mxp;                // --mxp / --no-mxp
  std::optional<bool> tls;                // --tls / --no-tls
  std::optional<bool> compress;           // --compress / --no-compress
  std::optional<std::string> config;      // --config FILE
  std::optional<std::string> host;        // --host NAME
  std::optional<int32_t> host_port;       // --host-port N
  std::optional<int32_t> port;            // --port N
  std::optional<std::string> listen;      // --listen ADDRESS
  std::optional<int32_t> keep_link;       // --keep-link SECONDS
  std::optional<std::string> check_data;  // --check-data FILE
  bool help = false;
  bool version = false;
};

// Parses argv. A bad command line fails with kInvalidArgument and a
// message for the user.
Expected<ConsoleOptions> parseConsoleOptions(
    const std::vector<std::string>& args);

// The --help text.
std::string consoleUsage();

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_CONSOLE_OPTIONS_H_
