/*
 * Inflates one compressed stream at a time through zlib, in pieces as the caller supplies input
 * and room. start() resets the phase, and the first two bytes then settle in open() which window
 * bits zlib gets. After that inflate() passes the caller's buffers to step(), which advances the
 * input view and moves the phase to ended or damaged. Those two phases answer later calls without
 * touching zlib until start() runs again.
 */
#include "compress/inflater.h"

#include <zlib.h>

namespace didedudu {
namespace {

// zlib's header (method 8, a window of at most 32 KiB, the check bits) or
// gzip's magic number.
bool hasZlibOrGzipHeader(unsigned char first, unsigned char second) {
  if (first == 0x1f && second == 0x8b) return true;
  // For example 0x78 0x9c passes: the low nibble is 8, the high one 7, and 0x789c is 30876 = 31 *
  // 996. 0x78 0x9d leaves remainder 1 and is opened as raw deflate.
  return (first & 0x0f) == 8 && (first >> 4) <= 7 &&
         ((first << 8) | second) % 31 == 0;
}

// 15 + 32: a 32 KiB window, zlib or gzip header detected by zlib; -15: the
// same window without a header.
constexpr int kHeaderWindowBits = 15 + 32;
constexpr int kRawWindowBits = -15;

}  // namespace

struct Inflater::State {
  z_stream z{};
  bool initialized = false;
  ~State() {
    // inflateEnd() may only follow a successful inflateInit2(), and a reader that never saw two
    // bytes has none.
    if (initialized) inflateEnd(&z);
  }
};

Inflater::Inflater() : state_(std::make_unique<State>()) {}
Inflater::~Inflater() = default;

void Inflater::start() {
  phase_ = Phase::kHeader;
  have_first_ = false;
  header_left_ = 0;
  room_filled_ = false;
  error_.clear();
}

bool Inflater::open(unsigned char first, unsigned char second) {
  const int bits =
      hasZlibOrGzipHeader(first, second) ? kHeaderWindowBits : kRawWindowBits;
  z_stream& z = state_->z;
  // Later streams reuse zlib's state; inflateReset2() also changes the window bits, so a raw
  // stream can follow one with a header.
  const int rc =
      state_->initialized ? inflateReset2(&z, bits) : inflateInit2(&z, bits);
  if (rc == Z_OK) {
    state_->initialized = true;
    return true;
  }
  phase_ = Phase::kDamaged;
  error_ = rc == Z_MEM_ERROR ? "out of memory" : "zlib cannot be opened";
  return false;
}

Inflater::Result Inflater::inflate(std::string_view* input, char* out,
                                   std::size_t room, std::size_t* written) {
  *written = 0;
  room_filled_ = false;
  switch (phase_) {
    case Phase::kIdle:
    case Phase::kEnded:
      return Result::kEnd;
    case Phase::kDamaged:
      return Result::kDamaged;
    case Phase::kHeader:
      if (input->empty()) return Result::kNeedInput;
      if (!have_first_) {
        if (input->size() < 2) {
          first_ = input->front();
          have_first_ = true;
          input->remove_prefix(1);
          return Result::kNeedInput;
        }
        // Both bytes are only peeked at here and stay in the input, because zlib must read them
        // itself.
        if (!open(static_cast<unsigned char>((*input)[0]),
                  static_cast<unsigned char>((*input)[1])))
          return Result::kDamaged;
      } else {
        // The first byte came alone: both are inflated from header_.
        header_[0] = first_;
        header_[1] = input->front();
        input->remove_prefix(1);
        header_left_ = 2;
        if (!open(static_cast<unsigned char>(header_[0]),
                  static_cast<unsigned char>(header_[1])))
          return Result::kDamaged;
      }
      phase_ = Phase::kRunning;
      break;
    case Phase::kRunning:
      break;
  }
  if (room == 0) return Result::kRoomFull;
  if (header_left_ > 0) {
    // With 2 bytes left the view starts at header_[0], with 1 left at header_[1].
    std::string_view held(header_ + (2 - header_left_), header_left_);
    const Result r = step(&held, out, room, written);
    header_left_ = held.size();
    // The caller's input may follow only once the held bytes are used up; a full room leaves the
    // rest for the next call.
    if (r != Result::kNeedInput) return r;
    std::size_t more = 0;
    const Result rest = step(input, out + *written, room - *written, &more);
    *written += more;
    return rest;
  }
  return step(input, out, room, written);
}

Inflater::Result Inflater::step(std::string_view* input, char* out,
                                std::size_t room, std::size_t* written) {
  z_stream& z = state_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input->data()));
  z.avail_in = static_cast<uInt>(input->size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(room);
  const int rc = ::inflate(&z, Z_SYNC_FLUSH);
  input->remove_prefix(input->size() - z.avail_in);
  *written = room - z.avail_out;
  room_filled_ = z.avail_out == 0;
  switch (rc) {
    case Z_OK:
      return z.avail_out == 0 ? Result::kRoomFull : Result::kNeedInput;
    case Z_BUF_ERROR:  // no progress was possible: wait for input
      return Result::kNeedInput;
    case Z_STREAM_END:
      phase_ = Phase::kEnded;
      // The last output may fill the room exactly, yet nothing is pending after the end.
      room_filled_ = false;
      return Result::kEnd;
    case Z_NEED_DICT:
      error_ = "the stream asks for a preset dictionary";
      break;
    case Z_MEM_ERROR:
      error_ = "out of memory";
      break;
    default:  // Z_DATA_ERROR, or Z_STREAM_ERROR which cannot happen here
      error_ = z.msg != nullptr ? z.msg : "not a deflate stream";
      break;
  }
  phase_ = Phase::kDamaged;
  room_filled_ = false;
  return Result::kDamaged;
}

}  // namespace didedudu
