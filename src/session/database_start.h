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
#include "util/status.h"

namespace didedudu {

// Opens `db` as a copy of the sealed image of the built-in data set
// (`image`, nullopt when the program carries none; an empty database when
// it is missing or damaged), then loads the user data file on top: its rows
// go before the built-in ones and take the place of those with their key,
// so they stand where loading the file first would have put them. With
// `masslog` on, the data set and the user file each append kLoadLogLine to
// the load log. The two files are read and written through `files`
// (borrowed for the call). Without a user file, `db` reads `image` where it
// lies: the image must outlive the database (the program's own does).
//
// Fails with kUnavailable when the database could not be opened: the
// program cannot go on. Otherwise appends to *notices what the user is to
// be told, in order, and the program goes on:
//  - kCorruption: the data set's image inside the program was missing or
//    damaged (the program goes on with what did load);
//  - kRefused, one per file found but not used, with its message
//    ("didedudu.csv is a directory; using the built-in data only").
// The front end words each (session/failure_text.h) and shows it as it
// shows errors (an error box, a line on standard error).
// Called once per database, before any other thread uses it (the UI thread
// at start-up, or the query mode's one thread).
Status startDatabase(EquipmentDatabase& db, const ProxySettings& settings,
                     std::optional<std::string_view> image, LocalFiles& files,
                     std::vector<Status>* notices);

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_DATABASE_START_H_
