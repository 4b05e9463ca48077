// One deflate stream read as it arrives, in steps of bounded output.
#ifndef DIDEDUDU_COMPRESS_INFLATER_H_
#define DIDEDUDU_COMPRESS_INFLATER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace didedudu {

// Wraps zlib's inflate. A stream is taken with a zlib or gzip header, or
// as raw deflate when its first two bytes are neither; the choice is made
// once they have come, whatever the pieces they come in. Each inflate()
// writes at most the room it is given, so however much a stream inflates
// the caller bounds what it holds; input and output are the caller's and
// never overlap. A value without I/O, one per stream reader, used on one
// thread at a time.
class Inflater {
 public:
  enum class Result {
    kRoomFull,   // the output room is full; more may follow without input
    kNeedInput,  // all input is taken; more output needs more input
    kEnd,        // the stream has ended; input after its end is not taken
    kDamaged,    // not a deflate stream, a dictionary asked for, or no
                 // memory: error() says which; the stream is dead
  };

  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Begins a new stream (after kEnd, or before the first).
  void start();

  // Takes bytes from the front of *input (advancing it) and writes the
  // inflated bytes to out[0, room), setting *written. Before start(), or
  // after kEnd or kDamaged, takes nothing and returns that result again
  // (kEnd before the first start()).
  Result inflate(std::string_view* input, char* out, std::size_t room,
                 std::size_t* written);

  // Whether zlib may still hold output for which no input is needed (the
  // last call filled its room).
  bool mayHoldOutput() const { return room_filled_; }

  // Why the stream is damaged, in zlib's words.
  const std::string& error() const { return error_; }

 private:
  struct State;
  // Chooses the header kind from the stream's first two bytes and opens
  // zlib for it; false (damaged) when zlib cannot be opened.
  bool open(unsigned char first, unsigned char second);
  Result step(std::string_view* input, char* out, std::size_t room,
              std::size_t* written);

  std::unique_ptr<State> state_;
  enum class Phase { kIdle, kHeader, kRunning, kEnded, kDamaged };
  Phase phase_ = Phase::kIdle;
  // The first byte of a stream whose second has not come yet.
  char first_ = 0;
  bool have_first_ = false;
  // Held header bytes still to be inflated, in order.
  char header_[2] = {};
  std::size_t header_left_ = 0;
  bool room_filled_ = false;
  std::string error_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_COMPRESS_INFLATER_H_
