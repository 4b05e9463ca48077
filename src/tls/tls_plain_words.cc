/*
 * Tests a peer's opening bytes against the TLS record header, judging only those that have
 * arrived.
 */
#include "tls/tls_plain_words.h"

namespace didedudu {

bool looksLikeTlsRecord(std::string_view head) {
  if (head.empty()) return false;
  // Unsigned, because a third byte of 0x80 as a signed char would be -128 and pass the limit of 4.
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(head[i]);
  };
  if (byte(0) < 20 || byte(0) > 23) return false;
  if (head.size() >= 2 && byte(1) != 3) return false;
  if (head.size() >= 3 && byte(2) > 4) return false;
  return true;
}

}  // namespace didedudu
