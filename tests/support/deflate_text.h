// A game's compressed text, made with zlib's deflate, for tests.
#ifndef DIDEDUDU_TESTS_SUPPORT_DEFLATE_TEXT_H_
#define DIDEDUDU_TESTS_SUPPORT_DEFLATE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace didedudu::testing {

// The header a stream is written with.
enum class DeflateHeader { kZlib, kGzip, kRaw };

// One deflate stream: each piece is flushed (Z_SYNC_FLUSH) as a game
// flushes each line; with `finish`, the stream ends after the last piece
// (Z_FINISH), else it stays open.
std::string deflatePieces(const std::vector<std::string>& pieces,
                          bool finish = false,
                          DeflateHeader header = DeflateHeader::kZlib);

// `text` as one piece.
inline std::string deflateText(std::string_view text, bool finish = false,
                               DeflateHeader header = DeflateHeader::kZlib) {
  return deflatePieces({std::string(text)}, finish, header);
}

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_DEFLATE_TEXT_H_
