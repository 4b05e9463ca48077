// The game's output that arrived while no client was linked, kept for the
// next one.
#ifndef DIDEDUDU_RELAY_REPLAY_BUFFER_H_
#define DIDEDUDU_RELAY_REPLAY_BUFFER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace didedudu {

// Holds the newest `limit` bytes of what it is given (the game's text with
// its GA and EOR marks, in the form the client reads it), dropping older
// text a whole line at a time (up to and with an LF) and counting the lines
// dropped. A line longer than the limit on its own loses its beginning.
// Memory stays within a few times the limit, whatever is appended. A value
// type; the relay's UI thread.
class ReplayBuffer {
 public:
  static constexpr std::size_t kDefaultLimit = 256 * 1024;

  explicit ReplayBuffer(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  void append(std::string_view bytes);

  // The bytes held, oldest first.
  std::string_view text() const {
    return std::string_view(data_).substr(head_);
  }
  std::size_t size() const { return data_.size() - head_; }
  bool empty() const { return size() == 0; }
  // Lines held: each LF ends one, and text after the last LF (a prompt)
  // is one more.
  std::size_t lines() const;
  // Lines dropped since the last clear() (a line cut short counts).
  std::size_t droppedLines() const { return dropped_lines_; }
  // Bytes of memory the buffer holds on to.
  std::size_t capacity() const { return data_.capacity(); }

  void clear();

 private:
  void dropOldest();

  std::size_t limit_;
  std::string data_;
  std::size_t head_ = 0;      // data_ before this has been dropped
  std::size_t newlines_ = 0;  // LFs held
  std::size_t dropped_lines_ = 0;
  bool head_cut_ = false;  // the first line held lost its beginning
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_REPLAY_BUFFER_H_
