// The traffic log ("masslog.log"), when `masslog` is on: every chunk
// received from the game; every chunk from the client, except that key
// strokes are logged as the line they make; and never a secret (a line
// typed while the game hides the echo or after a password prompt is
// logged as kHiddenInput, the password of a connect line is redacted).
#ifndef DIDEDUDU_RELAY_TRAFFIC_LOG_H_
#define DIDEDUDU_RELAY_TRAFFIC_LOG_H_

#include <functional>
#include <string>
#include <string_view>

#include "util/local_files.h"

namespace didedudu {

// Record prefixes; each record is a prefix followed by raw bytes.
inline constexpr char kClientRecordPrefix[] = "\ngot: ";
inline constexpr char kServerRecordPrefix[] = "\nrgot: ";
inline constexpr char kLineRecordPrefix[] = "\nen masse: ";
// Stands for client input while the game has turned echo off (a password).
inline constexpr char kHiddenInput[] = "<password hidden>";

// Used on the UI thread only; lives as long as the ConnectionRelay.
class TrafficLog {
 public:
  virtual ~TrafficLog() = default;
  // Appends one record. A log that cannot be written skips the record
  // silently; the relay goes on either way.
  virtual void append(std::string_view prefix, std::string_view bytes) = 0;
};

// The file, in the working directory: each record is appended in one
// write through `files` (borrowed; outlives the log), so it is never held
// open between records, and only a regular file is written (the front end
// sees to it that a new file is readable by the user alone).
class FileTrafficLog : public TrafficLog {
 public:
  // Called once, with a message naming the file and what stands in the
  // way, the first time it cannot be written; UI thread.
  using ErrorReporter = std::function<void(const std::string& message)>;

  explicit FileTrafficLog(LocalFiles& files, std::string name = "masslog.log",
                          ErrorReporter report = nullptr)
      : files_(files), name_(std::move(name)), report_(std::move(report)) {}
  void append(std::string_view prefix, std::string_view bytes) override;

  // For start-up with `masslog` on: the message about a file of the name
  // that cannot be used ("masslog.log is a directory; the traffic is not
  // logged"), or empty. Once it has been given here, append() does not
  // report it again.
  std::string checkAtStart();

 private:
  std::string message(const std::string& problem) const;

  LocalFiles& files_;
  std::string name_;
  ErrorReporter report_;
  bool reported_ = false;
  std::string record_;  // one record, put together for its one write
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TRAFFIC_LOG_H_
