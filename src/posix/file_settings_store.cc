#include "posix/file_settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace didedudu {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines_.push_back(line);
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
  std::string t(trim(*raw));
  if (t.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < INT32_MIN || n > UINT32_MAX)
    return std::nullopt;
  return static_cast<uint32_t>(n);
}

bool FileSettingsStore::beginWrite() {
  pending_.clear();
  read_ = false;  // merge with what the file holds now
  ensureRead();
  size_t slash = path_.rfind('/');
  return slash == std::string::npos || makeDirectories(path_.substr(0, slash));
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

void FileSettingsStore::endWrite() {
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

  std::string temp = path_ + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return;
  }
  lines_ = std::move(out);
  pending_.clear();
}

}  // namespace didedudu
