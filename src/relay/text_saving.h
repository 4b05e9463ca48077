// What a compressing game saved the player's line, in words.
#ifndef DIDEDUDU_RELAY_TEXT_SAVING_H_
#define DIDEDUDU_RELAY_TEXT_SAVING_H_

#include <cstdint>
#include <string>

namespace didedudu {

// A size for people: "812 bytes", "12.3 kB", "1.9 MB", "2.0 GB" (powers
// of 1000, one decimal, rounded to the nearest tenth).
std::string sizeText(std::uint64_t bytes);

// "12.3 MB of text in 1.9 MB": the game's text and what it took on the
// wire. Pure; any thread.
std::string textSavingText(std::uint64_t text_bytes, std::uint64_t wire_bytes);

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_TEXT_SAVING_H_
