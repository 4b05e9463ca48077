// The files that the program finds by itself in its working directory:
// the user data file and the two logs. The core includes no OS header, so
// each front end opens them its own way behind this interface.
#ifndef DIDEDUDU_UTIL_LOCAL_FILES_H_
#define DIDEDUDU_UTIL_LOCAL_FILES_H_

#include <string>
#include <string_view>

namespace didedudu {

// What reading a file gave: its bytes, or why there are none.
struct FileRead {
  enum class Status {
    kRead,     // `bytes` holds the whole file
    kAbsent,   // there is no such file: nothing to say
    kRefused,  // something is there but is not used; `problem` says what
  };
  Status status = Status::kAbsent;
  std::string bytes;
  // What stands in the way, to follow the file's name: "is a directory",
  // "is a FIFO", "is a device", "cannot be read (Permission denied)".
  std::string problem;
};

// A name here is a plain file name, taken in the working directory. A file
// is used only when it is a regular file, and is opened without blocking:
// a folder, FIFO or device of that name is refused with a problem, never
// waited on. Implementations throw nothing; one object may serve several
// threads only if its implementation says so (the ones of this program
// are used on the UI thread).
class LocalFiles {
 public:
  virtual ~LocalFiles() = default;

  // The whole content of `name`.
  virtual FileRead read(const std::string& name) = 0;

  // Appends `bytes` to `name` in one write, creating the file (readable by
  // the user alone) when it is absent. Returns the problem, empty when
  // the bytes were written.
  virtual std::string append(const std::string& name,
                             std::string_view bytes) = 0;

  // What stands in the way of using `name`, without creating or changing
  // it: empty when it is absent or a regular file.
  virtual std::string inspect(const std::string& name) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_LOCAL_FILES_H_
