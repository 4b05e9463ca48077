/*
 * Hands the result of reading the named file straight to checkUserDataFile, which yields the exit
 * status.
 */
#include "posix/data_check.h"

#include "posix/posix_local_files.h"
#include "session/data_check.h"

namespace didedudu {

int checkDataFile(const std::string& path, std::ostream& out,
                  std::ostream& err) {
  return checkUserDataFile(path, readNamedFile(path), out, err);
}

}  // namespace didedudu
