/*
 * Keeps nothing in memory between calls: each lookup or save opens a fresh FileSettingsStore on
 * the same path and goes through the line name built by valueName. The advice on forgetting uses
 * that name too, so it matches the line in the file.
 */
#include "posix/file_fingerprint_store.h"

#include "posix/file_settings_store.h"

namespace didedudu {

std::string FileFingerprintStore::valueName(const std::string& game) {
  return "tls fingerprint " + game;
}

Expected<std::optional<std::string>> FileFingerprintStore::saved(
    const std::string& game) {
  FileSettingsStore file(path_);
  // An unreadable file reads as empty, so without this check it would pass for a game with no
  // saved fingerprint.
  if (!file.readError().empty())
    return Status(Status::Code::kIoError, file.readError());
  return file.readText(valueName(game));
}

Status FileFingerprintStore::save(const std::string& game,
                                  const std::string& value) {
  FileSettingsStore file(path_);
  if (Status opened = file.beginWrite(); !opened.ok()) return opened;
  file.writeText(valueName(game), value);
  return file.endWrite();
}

std::string FileFingerprintStore::howToForget(const std::string& game) const {
  return "remove the line \"" + valueName(game) + "\" from " + path_;
}

}  // namespace didedudu
