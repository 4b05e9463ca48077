#include "posix/file_fingerprint_store.h"

#include "posix/file_settings_store.h"

namespace didedudu {

std::string FileFingerprintStore::valueName(const std::string& game) {
  return "tls fingerprint " + game;
}

std::optional<std::string> FileFingerprintStore::saved(
    const std::string& game) {
  FileSettingsStore file(path_);
  return file.readText(valueName(game));
}

bool FileFingerprintStore::save(const std::string& game,
                                const std::string& value, std::string* why) {
  FileSettingsStore file(path_);
  if (!file.beginWrite()) {
    *why = file.saveError();
    return false;
  }
  file.writeText(valueName(game), value);
  if (!file.endWrite()) {
    *why = file.saveError();
    return false;
  }
  return true;
}

std::string FileFingerprintStore::howToForget(const std::string& game) const {
  return "remove the line \"" + valueName(game) + "\" from " + path_;
}

}  // namespace didedudu
