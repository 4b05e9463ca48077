#include <iostream>

#include "posix/console_app.h"

namespace didedudu {

int runProxy(ConsoleContext& context) {
  std::cerr << "didedudu: the proxy is not built yet; use --query\n";
  return kExitFailure;
}

}  // namespace didedudu
