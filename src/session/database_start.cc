#include "session/database_start.h"

namespace didedudu {
namespace {

// Appends the load log's line when `masslog` is on; a log that cannot be
// written is told once, and loading goes on.
void noteLoad(const ProxySettings& settings, LocalFiles& files,
              std::vector<Status>* notices) {
  if (!settings.masslog) return;
  const std::string problem = files.append(kLoadLogFileName, kLoadLogLine);
  if (problem.empty()) return;
  const std::string message = std::string(kLoadLogFileName) + " " + problem +
                              "; the loads are not logged";
  for (const Status& told : *notices)
    if (told.message() == message) return;
  notices->emplace_back(Status::Code::kRefused, message);
}

}  // namespace

Status startDatabase(EquipmentDatabase& db, const ProxySettings& settings,
                     std::optional<std::string_view> image, LocalFiles& files,
                     std::vector<Status>* notices) {
  const FileRead user_file = files.read(kUserDataFileName);
  const bool user_rows = user_file.status == FileRead::Status::kRead;
  // The built-in data set, as the build sealed it: read where it lies when
  // no row is to be added; without it (missing, damaged) an empty database,
  // which the user's file may still fill.
  const bool embedded_loaded = image && db.openImage(*image, user_rows);
  if (!embedded_loaded && !db.open())
    return Status(Status::Code::kUnavailable, "the database did not open");
  if (!embedded_loaded)
    notices->emplace_back(Status::Code::kCorruption,
                          "the built-in data set is missing or damaged");
  noteLoad(settings, files, notices);

  if (user_file.status == FileRead::Status::kRefused)
    notices->emplace_back(Status::Code::kRefused,
                          std::string(kUserDataFileName) + " " +
                              user_file.problem +
                              "; using the built-in data only");
  // Failures of the user file's records are the player's to find
  // (--check-data); they do not stop start-up. Its rows go before the
  // built-in ones, each in the place of the built-in row with its key.
  noteLoad(settings, files, notices);
  if (user_rows) db.loadUserDataFile(user_file.bytes);
  return Status();
}

}  // namespace didedudu
