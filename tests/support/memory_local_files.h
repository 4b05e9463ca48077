// The files of the working directory, in memory.
#ifndef DIDEDUDU_TESTS_SUPPORT_MEMORY_LOCAL_FILES_H_
#define DIDEDUDU_TESTS_SUPPORT_MEMORY_LOCAL_FILES_H_

#include <map>
#include <string>
#include <string_view>

#include "util/local_files.h"

namespace didedudu::testing {

class MemoryLocalFiles : public LocalFiles {
 public:
  FileRead read(const std::string& name) override {
    FileRead result;
    if (auto it = refused.find(name); it != refused.end()) {
      result.status = FileRead::Status::kRefused;
      result.problem = it->second;
    } else if (auto file = files.find(name); file != files.end()) {
      result.status = FileRead::Status::kRead;
      result.bytes = file->second;
    }
    return result;
  }
  std::string append(const std::string& name, std::string_view bytes) override {
    if (std::string problem = inspect(name); !problem.empty()) return problem;
    files[name].append(bytes);
    return "";
  }
  std::string inspect(const std::string& name) override {
    auto it = refused.find(name);
    return it == refused.end() ? "" : it->second;
  }

  std::map<std::string, std::string> files;  // regular files by name
  // Names that are there but not regular files, with what they are
  // ("is a directory").
  std::map<std::string, std::string> refused;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_MEMORY_LOCAL_FILES_H_
