// Bytes waiting to be sent on one connection, in order.
#ifndef DIDEDUDU_RELAY_BYTE_QUEUE_H_
#define DIDEDUDU_RELAY_BYTE_QUEUE_H_

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace didedudu {

// A FIFO of bytes kept as a few large pieces. A value type; not shared
// between threads.
class ByteQueue {
 public:
  void append(std::string_view bytes);
  // The first contiguous piece; empty when the queue is.
  std::string_view front() const;
  // Drops the first `count` bytes (at most front().size()).
  void consume(std::size_t count);
  void clear();
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::deque<std::string> pieces_;
  std::size_t head_ = 0;  // bytes of pieces_.front() already consumed
  std::size_t size_ = 0;
  // The last piece sent, emptied, kept for the next one: bulk traffic
  // takes and frees a piece per 64 KiB, and the allocator would otherwise
  // give the memory back to the system and ask for it again each time.
  std::string spare_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_BYTE_QUEUE_H_
