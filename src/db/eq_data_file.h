// EqDataFile: the record format shared by the embedded data set and the
// user data file. A record is one row's values as an SQL VALUES list writes
// them, without the parentheses; sections are closed by marker records.
#ifndef DIDEDUDU_DB_EQ_DATA_FILE_H_
#define DIDEDUDU_DB_EQ_DATA_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace didedudu {

inline constexpr std::string_view kNamemapMarker = "NAMEMAP";
inline constexpr std::string_view kPopsMarker = "POPS";
inline constexpr std::string_view kEndMarker = "END";

struct RecordValue {
  enum class Type { kNull, kText, kInteger, kReal };
  Type type = Type::kNull;
  std::string text;  // the string's content (quotes undone), or the number
};

// Splits `record` into its values. Blanks (space, tab) may stand around each
// value. Returns nullopt when the record does not follow the format: an
// unterminated string, a bare word other than NULL, a missing comma, an
// empty value, or a control byte outside a string. A NUL byte anywhere is a
// format error, since no value may carry one.
std::optional<std::vector<RecordValue>> parseRecord(std::string_view record);

// The same, into *values, whose elements (and their text buffers) are
// reused. Returns false, with *values empty, when the record does not
// follow the format.
bool parseRecordInto(std::string_view record, std::vector<RecordValue>* values);

// Yields the records of a source one at a time, as views into the source's
// bytes. A reader borrows those bytes, which must outlive it and the views
// it yields. Used on one thread at a time, like the load that reads it.
class RecordReader {
 public:
  virtual ~RecordReader() = default;
  // Stores the next record in *record and its 1-based number in the source
  // in *number; false at the end of the source.
  virtual bool next(std::string_view* record, size_t* number) = 0;
};

// The embedded form: every record is followed by one NUL byte. Never reads
// past the end of `data`; bytes after the last NUL form a final record.
class EmbeddedRecordReader : public RecordReader {
 public:
  explicit EmbeddedRecordReader(std::string_view data) : data_(data) {}
  bool next(std::string_view* record, size_t* number) override;

 private:
  std::string_view data_;
  size_t pos_ = 0;
  size_t count_ = 0;
};

// The user data file form: one record per line, LF line ends, a CR just
// before the LF not part of the record, the last line possibly without LF.
// A UTF-8 byte order mark at the very start is skipped.
class LineRecordReader : public RecordReader {
 public:
  explicit LineRecordReader(std::string_view data) : data_(data) {}
  bool next(std::string_view* record, size_t* number) override;

 private:
  std::string_view data_;
  size_t pos_ = 0;
  size_t count_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_EQ_DATA_FILE_H_
