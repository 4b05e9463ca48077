// The lists of the replies: entries joined by a separator, and capped.
#ifndef DIDEDUDU_PRESENT_SEPARATED_LIST_H_
#define DIDEDUDU_PRESENT_SEPARATED_LIST_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace didedudu {

// A list shows at most this many entries ...
inline constexpr int kMaxListEntries = 100;
// ... and starts no entry once its reply holds this many bytes. With every
// data value cut at kMaxDataBytes, one entry adds at most a few KiB, so a
// list reply stays far below 64 KiB whatever the data.
inline constexpr size_t kListReplyBytes = 24 * 1024;

// Writes list entries into a reply, each followed by `separator`; at the
// end takes the separator after the last entry away again and, when
// entries were left out, says how many (" ... and N more"). Borrows `reply`
// and `separator`, which must outlive it; between entries nothing else may
// write to *reply.
class SeparatedList {
 public:
  SeparatedList(std::string* reply, std::string_view separator)
      : reply_(reply), separator_(separator) {}

  // Calls `write_entry`, which appends one entry to the reply, unless the
  // list is full; the entry counts either way.
  template <typename WriteEntry>
  void add(WriteEntry&& write_entry) {
    ++offered_;
    if (full()) return;
    std::forward<WriteEntry>(write_entry)();
    *reply_ += separator_;
    ++written_;
  }

  // True once further entries are only counted.
  bool full() const {
    return written_ >= kMaxListEntries || reply_->size() >= kListReplyBytes;
  }

  // Ends the list: removes the separator after the last entry and tells how
  // many of the `total` entries (at least those offered) were left out.
  void finish(long long total) {
    if (written_ > 0) reply_->resize(reply_->size() - separator_.size());
    const long long left_out = std::max(total, offered_) - written_;
    if (left_out > 0)
      *reply_ += " ... and " + std::to_string(left_out) + " more";
  }
  void finish() { finish(offered_); }

 private:
  std::string* reply_;
  std::string_view separator_;
  long long offered_ = 0;
  long long written_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_SEPARATED_LIST_H_
