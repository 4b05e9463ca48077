// The files of the working directory on Linux, opened without blocking and
// used only when they are regular files; and the file a player names.
#ifndef DIDEDUDU_POSIX_POSIX_LOCAL_FILES_H_
#define DIDEDUDU_POSIX_POSIX_LOCAL_FILES_H_

#include <string>
#include <string_view>

#include "util/local_files.h"

namespace didedudu {

// A name is looked at (stat) before it is opened, and the open file again
// (fstat), so a folder, FIFO, socket or device of that name is refused
// without being waited on, and one swapped in between is refused too.
// Stateless: any thread.
class PosixLocalFiles : public LocalFiles {
 public:
  FileRead read(const std::string& name) override;
  std::string append(const std::string& name, std::string_view bytes) override;
  std::string inspect(const std::string& name) override;
};

// A file the player names (--check-data FILE), read as asked: a regular
// file, a FIFO or a terminal (so /dev/stdin and a shell's pipe work, and
// an open may wait for a writer). A directory or another device is
// refused. A missing file is refused with "cannot be read (...)".
FileRead readNamedFile(const std::string& path);

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_POSIX_LOCAL_FILES_H_
