// Filling the equipment database at start-up, shared by every mode of both
// front ends (the proxy and the one-shot query mode).
#ifndef DIDEDUDU_SESSION_DATABASE_START_H_
#define DIDEDUDU_SESSION_DATABASE_START_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/equipment_database.h"
#include "settings/proxy_settings.h"
#include "util/local_files.h"

namespace didedudu {

// What start-up has to tell the user; the front end shows each message as
// it shows errors (an error box, a line on standard error).
struct DatabaseStart {
  // False: the database could not be opened (kDbInitFailedMessage) and the
  // program cannot go on.
  bool opened = false;
  // False: the data set's image inside the program was missing or damaged
  // (kCorruptExeMessage); the program goes on with what did load.
  bool embedded_loaded = false;
  // Files that were found but not used, one message each ("didedudu.csv
  // is a directory; using the built-in data only"); the program goes on.
  std::vector<std::string> file_problems;
};

// Opens `db` as a copy of the sealed image of the built-in data set
// (`image`, nullopt when the program carries none; an empty database when
// it is missing or damaged), then loads the user data file on top: its rows
// go before the built-in ones and take the place of those with their key,
// so they stand where loading the file first would have put them. With
// `masslog` on, the data set and the user file each append kLoadLogLine to
// the load log. The two files are read and written through `files`
// (borrowed for the call). Without a user file, `db` reads `image` where it
// lies: the image must outlive the database (the program's own does).
DatabaseStart startDatabase(EquipmentDatabase& db,
                            const ProxySettings& settings,
                            std::optional<std::string_view> image,
                            LocalFiles& files);

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_DATABASE_START_H_
