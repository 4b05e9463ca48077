// SHA-256 (FIPS 180-4), for the fingerprints of the games' certificates.
#ifndef DIDEDUDU_TLS_SHA256_H_
#define DIDEDUDU_TLS_SHA256_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace didedudu {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `data`. Pure; any thread.
Sha256Digest sha256(std::string_view data);

}  // namespace didedudu

#endif  // DIDEDUDU_TLS_SHA256_H_
