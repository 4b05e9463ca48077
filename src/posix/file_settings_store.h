// The console front end's settings store: a text file of NAME = VALUE lines.
#ifndef DIDEDUDU_POSIX_FILE_SETTINGS_STORE_H_
#define DIDEDUDU_POSIX_FILE_SETTINGS_STORE_H_

#include <map>
#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace didedudu {

// The file holds one setting per line, "NAME = VALUE", NAME being the value
// name ("host name", "use clipboard", ...); numbers in decimal; lines whose
// first non-blank character is '#' are comments. A text value with blanks
// at either end, an empty one, or one that begins with a double quote is
// written in double quotes with \" and \\ escaped, so that every text
// without CR, LF or NUL reads back as it was saved.
//
// Saving rewrites only the lines of the values written and keeps every
// other line as it was; the new file replaces the old one by rename, so a
// crash leaves either the old file or the new one, never half of one. When
// the path is a symbolic link, the file it leads to is the one replaced
// (the new file is made beside it), and the link stays.
//
// A file that exists but cannot be read (no permission, not a regular
// file, a read error) is never overwritten: the store reads as empty,
// readError() says why, and beginWrite refuses.
class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::string path);

  // $XDG_CONFIG_HOME/didedudu/settings.conf, or ~/.config/didedudu/...
  static std::string defaultPath();

  std::optional<std::string> readText(std::string_view name) override;
  // Numbers are decimal, from 0 to 4294967295 (a '+' allowed); other text
  // reads as no number (and readText gives it).
  std::optional<uint32_t> readNumber(std::string_view name) override;
  Status beginWrite() override;
  void writeText(std::string_view name, std::string_view value) override;
  void writeNumber(std::string_view name, uint32_t value) override;
  Status endWrite() override;

  const std::string& path() const { return path_; }

  // Empty when the file could be read or does not exist; otherwise why it
  // could not be read, as "cannot read PATH: REASON". Reads it if no read
  // has yet.
  const std::string& readError();

  // A line the program reads nothing from though it is no comment: a name
  // it does not know, or a line without '='. `number` counts from 1;
  // `text` says what is wrong and which name was likely meant.
  struct LineWarning {
    size_t number;
    std::string text;
  };
  // The warnings for the file as last read (reads it if no read has yet).
  std::vector<LineWarning> lineWarnings();

  // The line format, exposed for tests.
  static std::string formatText(std::string_view value);
  static std::optional<std::string> parseText(std::string_view raw);

 private:
  // Reads the file once, lazily; a missing file is an empty store.
  void ensureRead();
  std::optional<std::string> rawValue(std::string_view name);

  std::string path_;
  bool read_ = false;
  std::string read_error_;
  std::string target_;  // the file a save replaces: path_ with links followed
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, std::string>> pending_;  // name, line
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_FILE_SETTINGS_STORE_H_
