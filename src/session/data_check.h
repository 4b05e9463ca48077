// The data check (--check-data): what a hand-written user data file would
// load, record by record. The loader itself skips bad records in silence by
// design.
#ifndef DIDEDUDU_SESSION_DATA_CHECK_H_
#define DIDEDUDU_SESSION_DATA_CHECK_H_

#include <ostream>
#include <string>

#include "util/local_files.h"

namespace didedudu {

// Loads `file` (as the front end read the file named `name`) as a user data
// file into a scratch database and writes to `out` one line for every
// record that would add no row (line number, section, reason, the start of
// the record), then a summary line. A file that was not read, or a
// database that does not open, is told on `err`. Returns 0 when every
// record would load, 1 otherwise. Any one thread.
int checkUserDataFile(const std::string& name, const FileRead& file,
                      std::ostream& out, std::ostream& err);

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_DATA_CHECK_H_
