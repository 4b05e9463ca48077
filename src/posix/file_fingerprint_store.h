// The fingerprints of games' certificates as lines of the settings file.
#ifndef DIDEDUDU_POSIX_FILE_FINGERPRINT_STORE_H_
#define DIDEDUDU_POSIX_FILE_FINGERPRINT_STORE_H_

#include <optional>
#include <string>

#include "tls/fingerprint_store.h"

namespace didedudu {

// One line per game, "tls fingerprint HOST:PORT = VALUE", in the settings
// file at `path`, written at once through a FileSettingsStore of its own
// (so every other line stays, and the program's own save at exit, which
// merges with the file as it is then, keeps these). Every call reads the
// file afresh, so a line removed by hand counts from the next connect. UI
// thread.
class FileFingerprintStore : public FingerprintStore {
 public:
  explicit FileFingerprintStore(std::string path) : path_(std::move(path)) {}

  Expected<std::optional<std::string>> saved(const std::string& game) override;
  Status save(const std::string& game, const std::string& value) override;
  std::string howToForget(const std::string& game) const override;

  // The value name of `game`'s line.
  static std::string valueName(const std::string& game);

 private:
  std::string path_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_FILE_FINGERPRINT_STORE_H_
