#include "relay/replay_buffer.h"

#include <algorithm>

namespace didedudu {

void ReplayBuffer::append(std::string_view bytes) {
  // In pieces well below the limit, so the string never holds much more
  // than the limit, however much comes at once.
  const std::size_t piece = std::max<std::size_t>(1, limit_ / 4);
  while (!bytes.empty()) {
    const std::string_view part = bytes.substr(0, piece);
    bytes.remove_prefix(part.size());
    data_.append(part);
    newlines_ += std::count(part.begin(), part.end(), '\n');
    if (size() > limit_) dropOldest();
  }
}

void ReplayBuffer::dropOldest() {
  const std::size_t excess = size() - limit_;
  // Whole lines: up to the first LF at or past the excess.
  std::size_t cut = data_.find('\n', head_ + excess - 1);
  std::size_t end;
  if (cut == std::string::npos) {
    // One line holds everything past the excess: it loses its beginning.
    end = head_ + excess;
    if (!head_cut_) ++dropped_lines_;
    head_cut_ = true;
  } else {
    end = cut + 1;
    const std::size_t lfs =
        std::count(data_.begin() + head_, data_.begin() + end, '\n');
    newlines_ -= lfs;
    // A line already cut was counted when it was.
    dropped_lines_ += lfs - (head_cut_ ? 1 : 0);
    head_cut_ = false;
  }
  head_ = end;
  // Dropped bytes are given back once they are the bulk of the string.
  if (head_ > limit_) {
    data_.erase(0, head_);
    head_ = 0;
  }
}

std::size_t ReplayBuffer::lines() const {
  if (empty()) return 0;
  return newlines_ + (data_.back() == '\n' ? 0 : 1);
}

void ReplayBuffer::clear() {
  data_.clear();
  data_.shrink_to_fit();
  head_ = 0;
  newlines_ = 0;
  dropped_lines_ = 0;
  head_cut_ = false;
}

}  // namespace didedudu
