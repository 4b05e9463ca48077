#include <string>
#include <vector>

#include "posix/console_app.h"

int main(int argc, char** argv) {
  return didedudu::runConsoleApp(
      std::vector<std::string>(argv + 1, argv + argc));
}
