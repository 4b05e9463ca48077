/*
 * Compresses a list of pieces into one deflate stream with zlib and returns the bytes. A single
 * z_stream runs through all the pieces, so the result must be inflated as one stream from its
 * start.
 */
#include "support/deflate_text.h"

#include <zlib.h>

#include <stdexcept>

namespace didedudu::testing {

std::string deflatePieces(const std::vector<std::string>& pieces, bool finish,
                          DeflateHeader header) {
  z_stream z{};
  // zlib reads the header type from the window bits: 15 is zlib, 15 + 16 = 31 is gzip, and a
  // negative value is raw.
  const int bits = header == DeflateHeader::kZlib   ? 15
                   : header == DeflateHeader::kGzip ? 15 + 16
                                                    : -15;
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out;
  char buffer[16384];
  // With `finish` and no pieces, one round on an empty piece still writes a complete, empty
  // stream.
  for (size_t i = 0; i < pieces.size() || (finish && pieces.empty()); ++i) {
    const bool last = i + 1 >= pieces.size();
    const std::string empty;
    const std::string& piece = pieces.empty() ? empty : pieces[i];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    const int flush = finish && last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc;
    // A full buffer means that more output may be waiting, so deflate is called again with the
    // same flush.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (pieces.empty()) break;
  }
  deflateEnd(&z);
  return out;
}

}  // namespace didedudu::testing
