#include "posix/posix_local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "netbase/system_error_text.h"

namespace didedudu {
namespace {

constexpr int kNoTouch = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// What a file that is not a regular file is, to follow its name.
std::string describeKind(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
  if (S_ISSOCK(st.st_mode)) return "is a socket";
  return "is not a regular file";
}

std::string failed(const char* what, int error) {
  return std::string(what) + " (" + systemErrorText(error) + ")";
}

// Closes a descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads `fd` to its end into *out; the problem, or empty.
std::string readAll(int fd, std::string* out) {
  try {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof(buffer));
      if (n > 0) {
        out->append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        return "";
      } else if (errno != EINTR) {
        return failed("cannot be read", errno);
      }
    }
  } catch (const std::bad_alloc&) {
    return "is too large to read";
  } catch (const std::length_error&) {
    return "is too large to read";
  }
}

FileRead refused(std::string problem) {
  FileRead result;
  result.status = FileRead::Status::kRefused;
  result.problem = std::move(problem);
  return result;
}

// Reads the open `fd` whole; it is blocking again first, should a FIFO
// or terminal have been opened without blocking.
FileRead readOpen(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FileRead result;
  std::string problem = readAll(fd, &result.bytes);
  if (!problem.empty()) return refused(std::move(problem));
  result.status = FileRead::Status::kRead;
  return result;
}

}  // namespace

FileRead PosixLocalFiles::read(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return FileRead{};
    return refused(failed("cannot be read", errno));
  }
  if (!S_ISREG(st.st_mode)) return refused(describeKind(st));
  Descriptor file{::open(name.c_str(), O_RDONLY | kNoTouch)};
  if (file.fd < 0) {
    if (errno == ENOENT) return FileRead{};
    return refused(failed("cannot be read", errno));
  }
  if (::fstat(file.fd, &st) != 0)
    return refused(failed("cannot be read", errno));
  if (!S_ISREG(st.st_mode)) return refused(describeKind(st));
  return readOpen(file.fd);
}

std::string PosixLocalFiles::append(const std::string& name,
                                    std::string_view bytes) {
  if (std::string problem = inspect(name); !problem.empty()) return problem;
  // Created for the user alone: a log holds what the player typed.
  Descriptor file{
      ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | kNoTouch, 0600)};
  if (file.fd < 0) return failed("cannot be written", errno);
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return failed("cannot be written", errno);
  if (!S_ISREG(st.st_mode)) return describeKind(st);
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("cannot be written", errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return "";
}

std::string PosixLocalFiles::inspect(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return "";
    return failed("cannot be used", errno);
  }
  return S_ISREG(st.st_mode) ? "" : describeKind(st);
}

FileRead readNamedFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return refused(failed("cannot be read", errno));
  if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
    return refused(describeKind(st));
  if (S_ISCHR(st.st_mode)) {
    // Of the devices only a terminal ends (at end of input): /dev/zero
    // and its kin would fill the memory.
    Descriptor tty{::open(path.c_str(), O_RDONLY | kNoTouch)};
    if (tty.fd < 0) return refused(failed("cannot be read", errno));
    if (!::isatty(tty.fd)) return refused(describeKind(st));
    return readOpen(tty.fd);
  }
  // A FIFO's open waits for its writer, as the player asked.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return refused(failed("cannot be read", errno));
  if (::fstat(file.fd, &st) != 0)
    return refused(failed("cannot be read", errno));
  if (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return refused(describeKind(st));
  return readOpen(file.fd);
}

}  // namespace didedudu
