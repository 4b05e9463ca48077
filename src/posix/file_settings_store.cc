#include "posix/file_settings_store.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "netbase/system_error_text.h"
#include "settings/setting_names.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits "NAME = VALUE"; false for comments, blank lines and lines
// without '='. The name is trimmed; the value is returned raw (after '=').
bool splitLine(std::string_view line, std::string_view* name,
               std::string_view* value) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == '#') return false;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *name = trim(line.substr(0, eq));
  *value = line.substr(eq + 1);
  if (!value->empty() && value->back() == '\r') value->remove_suffix(1);
  return true;
}

std::string reason(int error) { return systemErrorText(error); }

// The folder part of `path` ("." when it has none) and its last component.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` leads to once the symbolic links that it names are
// followed (a missing file ends the way: a link to a file not yet made
// leads to where that file will be). False with errno set when a link
// cannot be read or the links go round.
bool followLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      *target = current;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = current;
      return true;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(current.c_str(), link, sizeof(link));
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= sizeof(link)) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<size_t>(n));
    if (next.empty() || next.front() != '/') {
      size_t slash = current.rfind('/');
      if (slash != std::string::npos)
        next = current.substr(0, slash + 1) + next;
    }
    current = next;
  }
  errno = ELOOP;
  return false;
}

// Reads the whole of the regular file at `path` into *text. Returns 0, or
// the errno of the step that failed, or kNotRegularFile.
constexpr int kNotRegularFile = -1;
int readRegularFile(const std::string& path, std::string* text) {
  // Non-blocking, so that a FIFO named as the settings file cannot hang
  // start-up before it is found not to be a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = kNotRegularFile;
  }
  char buffer[4096];
  while (error == 0) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return error;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool makeDirectories(const std::string& dir) {
  std::string partial;
  std::stringstream parts(dir);
  std::string piece;
  if (!dir.empty() && dir[0] == '/') partial = "/";
  while (std::getline(parts, piece, '/')) {
    if (piece.empty()) continue;
    partial += piece;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    partial += '/';
  }
  return true;
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::string path)
    : path_(std::move(path)) {}

std::string FileSettingsStore::defaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/didedudu/settings.conf";
}

std::string FileSettingsStore::formatText(std::string_view value) {
  bool quote = value.empty() || isBlank(value.front()) ||
               isBlank(value.back()) || value.front() == '"';
  if (!quote) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::optional<std::string> FileSettingsStore::parseText(std::string_view raw) {
  std::string_view t = trim(raw);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i] == '\\' && i + 2 < t.size()) ++i;
      out += t[i];
    }
    return out;
  }
  return std::string(t);
}

void FileSettingsStore::ensureRead() {
  if (read_) return;
  read_ = true;
  lines_.clear();
  read_error_.clear();
  std::string text;
  if (int error = readRegularFile(path_, &text)) {
    // A missing file is an empty store; anything else must not be taken
    // for one, or the next save would replace what the player wrote.
    if (error != ENOENT) {
      read_error_ =
          "cannot read " + path_ + ": " +
          (error == kNotRegularFile ? "not a regular file" : reason(error));
    }
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines_.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

const std::string& FileSettingsStore::readError() {
  ensureRead();
  return read_error_;
}

std::vector<FileSettingsStore::LineWarning> FileSettingsStore::lineWarnings() {
  ensureRead();
  std::vector<LineWarning> warnings;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view t = trim(lines_[i]);
    if (t.empty() || t.front() == '#') continue;
    std::string_view name, value;
    if (splitLine(lines_[i], &name, &value)) {
      if (!isKnownSettingName(name))
        warnings.push_back({i + 1, unknownSettingText(name)});
      continue;
    }
    // "host name: x" or "host name x": the name as far as a ':'.
    std::string text = "no \"=\" in \"" + std::string(t) + "\"";
    const std::string_view before = trim(t.substr(0, t.find(':')));
    std::optional<std::string> meant;
    if (isKnownSettingName(before))
      meant = std::string(before);
    else
      meant = closestSettingName(before);
    text += meant ? " (did you mean \"" + *meant + " = ...\"?)"
                  : " (a setting is written NAME = VALUE)";
    warnings.push_back({i + 1, std::move(text)});
  }
  return warnings;
}

std::optional<std::string> FileSettingsStore::rawValue(std::string_view name) {
  ensureRead();
  // The last line for a name wins, as a hand edit appended below expects.
  std::optional<std::string> found;
  for (const std::string& line : lines_) {
    std::string_view key, value;
    if (splitLine(line, &key, &value) && key == name)
      found = std::string(value);
  }
  return found;
}

std::optional<std::string> FileSettingsStore::readText(std::string_view name) {
  std::optional<std::string> raw = rawValue(name);
  if (!raw) return std::nullopt;
  return parseText(*raw);
}

std::optional<uint32_t> FileSettingsStore::readNumber(std::string_view name) {
  std::optional<std::string> raw = rawValue(name);
  if (!raw) return std::nullopt;
  std::string_view t = trim(*raw);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 10) return std::nullopt;
  uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(n);
}

namespace {

Status cannotSave(const std::string& path, int error) {
  return Status(Status::Code::kIoError,
                "cannot save the settings to " + path + ": " + reason(error),
                error);
}

}  // namespace

Status FileSettingsStore::beginWrite() {
  pending_.clear();
  read_ = false;  // merge with what the file holds now
  ensureRead();
  if (!read_error_.empty()) {
    return Status(Status::Code::kIoError,
                  read_error_ + " (so it is not saved over)");
  }
  if (!followLinks(path_, &target_)) return cannotSave(path_, errno);
  if (!makeDirectories(folderOf(target_))) return cannotSave(target_, errno);
  return Status();
}

void FileSettingsStore::writeText(std::string_view name,
                                  std::string_view value) {
  pending_.emplace_back(std::string(name),
                        std::string(name) + " = " + formatText(value));
}

void FileSettingsStore::writeNumber(std::string_view name, uint32_t value) {
  pending_.emplace_back(std::string(name),
                        std::string(name) + " = " + std::to_string(value));
}

Status FileSettingsStore::endWrite() {
  std::vector<std::string> out;
  std::vector<bool> written(pending_.size(), false);
  for (const std::string& line : lines_) {
    std::string_view key, value;
    bool replaced = false;
    if (splitLine(line, &key, &value)) {
      for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].first != key) continue;
        // The first line of a name takes the new value; later duplicates go,
        // so that the value read back is the one saved.
        if (!written[i]) out.push_back(pending_[i].second);
        written[i] = true;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(line);
  }
  for (size_t i = 0; i < pending_.size(); ++i)
    if (!written[i]) out.push_back(pending_[i].second);

  std::string text;
  for (const std::string& line : out) text += line + "\n";

  // The new file is made beside the one it replaces, so that the rename
  // stays on one file system and is atomic.
  const std::string folder = folderOf(target_);
  std::string temp = folder + "/." + nameOf(target_) + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return cannotSave(target_, errno);
  // Keep the permissions of the file replaced; a new one is private.
  struct stat old;
  if (stat(target_.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temp.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return cannotSave(target_, error);
  }
  // The rename itself is durable once the folder is.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  lines_ = std::move(out);
  pending_.clear();
  return Status();
}

}  // namespace didedudu
