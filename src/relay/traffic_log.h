// The traffic log ("masslog.log"): every chunk received from either side
// and every line assembled from key strokes, when `masslog` is on.
#ifndef DIDEDUDU_RELAY_TRAFFIC_LOG_H_
#define DIDEDUDU_RELAY_TRAFFIC_LOG_H_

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
// and closed again, so it is never held open between records.
class FileTrafficLog : public TrafficLog {
 public:
  explicit FileTrafficLog(std::string path = "masslog.log")
      : path_(std::move(path)) {}
  void append(std::string_view prefix, std::string_view bytes) override;

 private:
  std::string path_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TRAFFIC_LOG_H_
