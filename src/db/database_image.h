// The sealed image of a database: SQLite's serialized file followed by a
// trailer that marks it and holds a checksum of the file. The build seals
// the image of the built-in data set once; the program checks the seal at
// every start before it lets SQLite read a byte. Pure functions of their
// arguments: any thread may call them.
#ifndef DIDEDUDU_DB_DATABASE_IMAGE_H_
#define DIDEDUDU_DB_DATABASE_IMAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace didedudu {

// A fast 64-bit checksum of `bytes`, the same on every platform. It finds
// damage and truncation; it is no defence against a deliberate forgery
// (whoever can change the program can change its checksum too).
std::uint64_t imageChecksum(std::string_view bytes);

// `database` (a serialized SQLite file) with the trailer appended.
std::string sealImage(std::string_view database);

// The serialized SQLite file inside `sealed`, or nullopt when the trailer is
// missing or the checksum does not match. The view points into `sealed`.
std::optional<std::string_view> unsealImage(std::string_view sealed);

}  // namespace didedudu

#endif  // DIDEDUDU_DB_DATABASE_IMAGE_H_
