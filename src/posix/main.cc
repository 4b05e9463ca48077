#include <sys/stat.h>

#include <string>
#include <vector>

#include "posix/console_app.h"

int main(int argc, char** argv) {
  // Every file the program creates (the traffic log, the load log, the
  // settings file) holds what the player typed or set: readable by the
  // user alone.
  ::umask(077);
  return didedudu::runConsoleApp(
      std::vector<std::string>(argv + 1, argv + argc));
}
