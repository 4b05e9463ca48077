// The files of the working folder on Windows, used only when they are
// regular files on a disk.
#ifndef DIDEDUDU_WIN32_WINDOWS_LOCAL_FILES_H_
#define DIDEDUDU_WIN32_WINDOWS_LOCAL_FILES_H_

#include <string>
#include <string_view>

#include "util/local_files.h"

namespace didedudu {

// A folder of the name is refused by its attributes before any open; an
// open file that is not on a disk (a device, a pipe) is refused by its
// type. Handles are not inherited by programs started meanwhile.
// Stateless: any thread.
class WindowsLocalFiles : public LocalFiles {
 public:
  FileRead read(const std::string& name) override;
  std::string append(const std::string& name, std::string_view bytes) override;
  std::string inspect(const std::string& name) override;
};

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_WINDOWS_LOCAL_FILES_H_
