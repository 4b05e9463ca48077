// Letter-case helpers. ASCII letters only, on
// purpose: replies are bytes in the user's ANSI code page, so the answer
// must not depend on the C locale, and bytes above 0x7F pass unchanged.
#ifndef DIDEDUDU_UTIL_ASCII_TEXT_H_
#define DIDEDUDU_UTIL_ASCII_TEXT_H_

#include <string>
#include <string_view>

namespace didedudu {

constexpr char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` are equal once ASCII letters are folded to one case.
inline bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// True when `needle` occurs anywhere in `text`, ASCII case folded. An empty
// needle occurs everywhere.
inline bool containsIgnoreAsciiCase(std::string_view text,
                                    std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (size_t start = 0; start + needle.size() <= text.size(); ++start) {
    if (equalsIgnoreAsciiCase(text.substr(start, needle.size()), needle))
      return true;
  }
  return false;
}

// Appends `text` to *out with its ASCII letters in upper case.
inline void appendAsciiUpper(std::string* out, std::string_view text) {
  for (char c : text) *out += asciiUpper(c);
}

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_ASCII_TEXT_H_
