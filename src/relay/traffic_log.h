// The traffic log ("masslog.log"): every chunk received from either side
// and every line assembled from key strokes, when `masslog` is on.
#ifndef DIDEDUDU_RELAY_TRAFFIC_LOG_H_
#define DIDEDUDU_RELAY_TRAFFIC_LOG_H_

#include <functional>
#include <string>
#include <string_view>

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

// The file: opened for appending in binary mode for each record, written
// and closed again, so it is never held open between records. The front
// end sees to it that a new file is readable by the user alone.
class FileTrafficLog : public TrafficLog {
 public:
  // Called once, with a message naming the file and the reason, the first
  // time the file cannot be opened; UI thread.
  using ErrorReporter = std::function<void(const std::string& message)>;

  explicit FileTrafficLog(std::string path = "masslog.log",
                          ErrorReporter report = nullptr)
      : path_(std::move(path)), report_(std::move(report)) {}
  void append(std::string_view prefix, std::string_view bytes) override;

 private:
  std::string path_;
  ErrorReporter report_;
  bool reported_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TRAFFIC_LOG_H_
