// The lists of the replies: entries joined by a separator.
#ifndef DIDEDUDU_PRESENT_SEPARATED_LIST_H_
#define DIDEDUDU_PRESENT_SEPARATED_LIST_H_

#include <string>
#include <string_view>
#include <utility>

namespace didedudu {

// Writes list entries into a reply, each followed by `separator`, and at
// the end takes the separator after the last entry away again. Borrows
// `reply` and `separator`, which must outlive it; between entries nothing
// else may write to *reply.
class SeparatedList {
 public:
  SeparatedList(std::string* reply, std::string_view separator)
      : reply_(reply), separator_(separator) {}

  // Calls `write_entry`, which appends one entry to the reply.
  template <typename WriteEntry>
  void add(WriteEntry&& write_entry) {
    std::forward<WriteEntry>(write_entry)();
    *reply_ += separator_;
    ++entries_;
  }

  // Removes the separator that follows the last entry, if any entry was
  // written.
  void finish() {
    if (entries_ > 0) reply_->resize(reply_->size() - separator_.size());
  }

 private:
  std::string* reply_;
  std::string_view separator_;
  int entries_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_SEPARATED_LIST_H_
