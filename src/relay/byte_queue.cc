#include "relay/byte_queue.h"

#include <utility>

namespace didedudu {
namespace {

// Small appends join the last piece up to this size, so a queue of key
// strokes does not become thousands of one-byte pieces.
constexpr std::size_t kPieceSize = 64 * 1024;

}  // namespace

void ByteQueue::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!pieces_.empty() && pieces_.back().size() + bytes.size() <= kPieceSize) {
    pieces_.back().append(bytes);
  } else {
    spare_.assign(bytes);
    pieces_.push_back(std::move(spare_));
    spare_ = std::string();
  }
  size_ += bytes.size();
}

std::string_view ByteQueue::front() const {
  if (pieces_.empty()) return {};
  return std::string_view(pieces_.front()).substr(head_);
}

void ByteQueue::consume(std::size_t count) {
  if (pieces_.empty()) return;
  head_ += count;
  size_ -= count;
  if (head_ >= pieces_.front().size()) {
    // A piece of one large append (a long answer) is not kept.
    const std::size_t capacity = pieces_.front().capacity();
    if (capacity > spare_.capacity() && capacity <= 2 * kPieceSize)
      spare_ = std::move(pieces_.front());
    pieces_.pop_front();
    head_ = 0;
  }
}

void ByteQueue::clear() {
  pieces_.clear();
  head_ = 0;
  size_ = 0;
}

}  // namespace didedudu
