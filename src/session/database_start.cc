#include "session/database_start.h"

namespace didedudu {
namespace {

// Appends the load log's line when `masslog` is on; a log that cannot be
// written is told once, and loading goes on.
void noteLoad(const ProxySettings& settings, LocalFiles& files,
              DatabaseStart* result) {
  if (!settings.masslog) return;
  const std::string problem = files.append(kLoadLogFileName, kLoadLogLine);
  if (problem.empty()) return;
  const std::string message = std::string(kLoadLogFileName) + " " + problem +
                              "; the loads are not logged";
  for (const std::string& told : result->file_problems)
    if (told == message) return;
  result->file_problems.push_back(message);
}

}  // namespace

DatabaseStart startDatabase(EquipmentDatabase& db,
                            const ProxySettings& settings,
                            std::optional<std::string_view> embedded,
                            LocalFiles& files) {
  DatabaseStart result;
  result.opened = db.open();
  if (!result.opened) return result;

  noteLoad(settings, files, &result);
  const FileRead user_file = files.read(kUserDataFileName);
  if (user_file.status == FileRead::Status::kRefused)
    result.file_problems.push_back(std::string(kUserDataFileName) + " " +
                                   user_file.problem +
                                   "; using the built-in data only");
  // Failures of the user file's records are the player's to find
  // (--check-data); they do not stop start-up.
  if (user_file.status == FileRead::Status::kRead)
    db.loadUserDataFile(user_file.bytes);

  noteLoad(settings, files, &result);
  result.embedded_loaded = db.loadEmbeddedDataSet(embedded);
  return result;
}

}  // namespace didedudu
