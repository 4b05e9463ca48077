/*
 * Files are checked twice: by name through their attributes, then by the type of the opened
 * handle, since the name may have come to mean something else in between. Problems are returned as
 * text that reads on after a file name, and an empty string means none. An absent file is not a
 * problem: read returns a default FileRead for it and append creates it.
 */
#include "win32/windows_local_files.h"

#include <windows.h>

#include <new>
#include <stdexcept>

namespace didedudu {
namespace {

std::string failed(const char* what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

bool isAbsent(DWORD error) {
  // A missing folder on the way counts as absent too, not only a missing file.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

FileRead refused(std::string problem) {
  FileRead result;
  result.status = FileRead::Status::kRefused;
  result.problem = std::move(problem);
  return result;
}

// Closes a handle on every path out.
struct Handle {
  HANDLE handle;
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, so that is the value to skip.
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// Empty when `handle` is a file on a disk, else what it is.
std::string checkType(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return "";
    case FILE_TYPE_PIPE:
      return "is a pipe";
    case FILE_TYPE_CHAR:
      return "is a device";
    default:
      return "is not a regular file";
  }
}

}  // namespace

std::string WindowsLocalFiles::inspect(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return isAbsent(error) ? "" : failed("cannot be used", error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
  if (attributes & FILE_ATTRIBUTE_DEVICE) return "is a device";
  return "";
}

FileRead WindowsLocalFiles::read(const std::string& name) {
  // inspect answers "" both for a usable file and for an absent one, so read asks for the
  // attributes itself to tell them apart.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (isAbsent(error)) return FileRead{};
    return refused(failed("cannot be read", error));
  }
  if (std::string problem = inspect(name); !problem.empty())
    return refused(std::move(problem));
  Handle file{CreateFileA(name.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The file may have been deleted since the attributes were read; that still counts as absent.
    if (isAbsent(error)) return FileRead{};
    return refused(failed("cannot be read", error));
  }
  if (std::string problem = checkType(file.handle); !problem.empty())
    return refused(std::move(problem));
  FileRead result;
  try {
    // A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes; the next read succeeds with
    // 0 bytes, which marks the end. If a later read fails, the bytes gathered so far are dropped
    // with `result`.
    char buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file.handle, buffer, sizeof(buffer), &got, nullptr))
        return refused(failed("cannot be read", GetLastError()));
      if (got == 0) break;
      result.bytes.append(buffer, got);
    }
  } catch (const std::bad_alloc&) {
    return refused("is too large to read");
  } catch (const std::length_error&) {
    return refused("is too large to read");
  }
  result.status = FileRead::Status::kRead;
  return result;
}

std::string WindowsLocalFiles::append(const std::string& name,
                                      std::string_view bytes) {
  if (std::string problem = inspect(name); !problem.empty()) return problem;
  // With FILE_APPEND_DATA alone, writes go to the current end of the file, so no seek is needed
  // and existing content is kept.
  Handle file{CreateFileA(name.c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE)
    return failed("cannot be written", GetLastError());
  if (std::string problem = checkType(file.handle); !problem.empty())
    return problem;
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                   &wrote, nullptr))
      return failed("cannot be written", GetLastError());
    // A write may take only part: if 4 of 10 bytes were written, the loop goes on with the other
    // 6. A failure midway leaves the earlier part in the file.
    bytes.remove_prefix(wrote);
  }
  return "";
}

}  // namespace didedudu
