#include "db/database_image.h"

#include <cstring>

namespace didedudu {
namespace {

constexpr char kMagic[8] = {'D', 'D', 'U', 'I', 'M', 'G', '0', '1'};
constexpr size_t kTrailerSize = sizeof kMagic + 8;

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 33);
}

// Little-endian whatever the host, so that an image sealed on one machine
// checks on another.
std::uint64_t load64(const unsigned char* p) {
  std::uint64_t x = 0;
  for (int i = 7; i >= 0; --i) x = (x << 8) | p[i];
  return x;
}

void store64(std::uint64_t x, char* p) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((x >> (8 * i)) & 0xFF);
}

}  // namespace

std::uint64_t imageChecksum(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Four independent lanes, eight bytes at a time: a few tenths of a
  // millisecond for the data set's image.
  std::uint64_t lane[4] = {n, kMultiplier, ~std::uint64_t{n}, 0x51ED27ull};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    // Each step is a bijection of the lane, so a change confined to one
    // lane's words always changes the result.
    for (int k = 0; k < 4; ++k) {
      const std::uint64_t x = (lane[k] ^ load64(p + i + 8 * k)) * kMultiplier;
      lane[k] = (x << 31) | (x >> 33);
    }
  }
  std::uint64_t h =
      mix(lane[0]) ^ mix(lane[1] + 1) ^ mix(lane[2] + 2) ^ mix(lane[3] + 3);
  for (; i < n; ++i) h = (h ^ p[i]) * kMultiplier;
  return mix(h ^ n);
}

std::string sealImage(std::string_view database) {
  std::string sealed(database);
  char trailer[kTrailerSize];
  std::memcpy(trailer, kMagic, sizeof kMagic);
  store64(imageChecksum(database), trailer + sizeof kMagic);
  sealed.append(trailer, sizeof trailer);
  return sealed;
}

std::optional<std::string_view> unsealImage(std::string_view sealed) {
  if (sealed.size() < kTrailerSize) return std::nullopt;
  const std::string_view database =
      sealed.substr(0, sealed.size() - kTrailerSize);
  const std::string_view trailer = sealed.substr(database.size());
  if (trailer.substr(0, sizeof kMagic) != std::string_view(kMagic, 8))
    return std::nullopt;
  const auto* sum =
      reinterpret_cast<const unsigned char*>(trailer.data()) + sizeof kMagic;
  if (load64(sum) != imageChecksum(database)) return std::nullopt;
  return database;
}

}  // namespace didedudu
