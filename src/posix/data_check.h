// The data check: what a hand-written user data file would load, record by
// record. The loader itself skips bad records in silence by design.
#ifndef DIDEDUDU_POSIX_DATA_CHECK_H_
#define DIDEDUDU_POSIX_DATA_CHECK_H_

#include <ostream>
#include <string>

namespace didedudu {

// Loads the file at `path` as a user data file into a scratch database and
// writes to `out` one line for every record that would add no row (line
// number, section, reason, the start of the record), then a summary line.
// The file is read as asked (readNamedFile: a FIFO or /dev/stdin too); a
// directory or device there, or a file that cannot be read, is told on
// `err`. Returns 0 when every record would load, 1 otherwise.
int checkDataFile(const std::string& path, std::ostream& out,
                  std::ostream& err);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_DATA_CHECK_H_
