#include "db/eq_data_file.h"

#include "util/ascii_text.h"

namespace didedudu {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses one value starting at *pos; leaves *pos after it.
bool parseValue(std::string_view s, size_t* pos, RecordValue* out) {
  size_t i = *pos;
  if (i >= s.size()) return false;
  if (s[i] == '\'') {
    out->type = RecordValue::Type::kText;
    out->text.clear();
    for (++i;;) {
      // Copy the run up to the next quote, then see whether it is doubled.
      size_t quote = s.find('\'', i);
      if (quote == std::string_view::npos) return false;  // unterminated
      out->text.append(s.data() + i, quote - i);
      if (quote + 1 < s.size() && s[quote + 1] == '\'') {
        out->text += '\'';
        i = quote + 2;
        continue;
      }
      *pos = quote + 1;
      return true;
    }
  }
  if (s[i] == '+' || s[i] == '-' || isDigit(s[i])) {
    size_t start = i;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == digits) return false;
    out->type = RecordValue::Type::kInteger;
    if (i < s.size() && s[i] == '.') {
      size_t fraction = ++i;
      while (i < s.size() && isDigit(s[i])) ++i;
      if (i == fraction) return false;
      out->type = RecordValue::Type::kReal;
    }
    out->text.assign(s.substr(start, i - start));
    *pos = i;
    return true;
  }
  if (equalsIgnoreAsciiCase(s.substr(i, 4), "NULL")) {
    out->type = RecordValue::Type::kNull;
    out->text.clear();
    *pos = i + 4;
    return true;
  }
  return false;
}

}  // namespace

bool parseRecordInto(std::string_view record,
                     std::vector<RecordValue>* values) {
  // Elements are reused from call to call, so their texts keep their
  // buffers: loading thousands of records allocates next to nothing.
  size_t count = 0;
  bool ok = record.find('\0') == std::string_view::npos;
  for (size_t pos = 0; ok;) {
    while (pos < record.size() && isBlank(record[pos])) ++pos;
    if (count == values->size()) values->emplace_back();
    if (!parseValue(record, &pos, &(*values)[count])) {
      ok = false;
      break;
    }
    ++count;
    while (pos < record.size() && isBlank(record[pos])) ++pos;
    if (pos == record.size()) break;
    if (record[pos] != ',') ok = false;
    ++pos;
  }
  values->resize(ok ? count : 0);
  return ok;
}

std::optional<std::vector<RecordValue>> parseRecord(std::string_view record) {
  std::vector<RecordValue> values;
  if (!parseRecordInto(record, &values)) return std::nullopt;
  return values;
}

bool EmbeddedRecordReader::next(std::string_view* record, size_t* number) {
  if (pos_ >= data_.size()) return false;
  size_t end = data_.find('\0', pos_);
  if (end == std::string_view::npos) end = data_.size();
  *record = data_.substr(pos_, end - pos_);
  pos_ = end + 1;
  *number = ++count_;
  return true;
}

bool LineRecordReader::next(std::string_view* record, size_t* number) {
  // Editors on Windows begin a UTF-8 file with a byte order mark; it is no
  // part of the first record.
  if (pos_ == 0 && data_.substr(0, kUtf8Bom.size()) == kUtf8Bom)
    pos_ = kUtf8Bom.size();
  if (pos_ >= data_.size()) return false;
  size_t end = data_.find('\n', pos_);
  size_t next = end == std::string_view::npos ? data_.size() : end + 1;
  if (end == std::string_view::npos)
    end = data_.size();
  else if (end > pos_ && data_[end - 1] == '\r')
    --end;
  *record = data_.substr(pos_, end - pos_);
  pos_ = next;
  *number = ++count_;
  return true;
}

}  // namespace didedudu
