// The console's data check (--check-data): the named file, read as this
// system reads it, through the session's checkUserDataFile.
#ifndef DIDEDUDU_POSIX_DATA_CHECK_H_
#define DIDEDUDU_POSIX_DATA_CHECK_H_

#include <ostream>
#include <string>

namespace didedudu {

// Reads the file at `path` and checks it (see checkUserDataFile). The file
// is read as asked (readNamedFile: a FIFO or /dev/stdin too); a
// directory or device there, or a file that cannot be read, is told on
// `err`. Returns 0 when every record would load, 1 otherwise.
int checkDataFile(const std::string& path, std::ostream& out,
                  std::ostream& err);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_DATA_CHECK_H_
