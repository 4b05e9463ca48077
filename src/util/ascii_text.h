// Text helpers shared by the floors: letter case, byte classes, numbers and
// the data's test for a value worth showing. ASCII only, on purpose:
// replies are bytes in the user's ANSI code page, so the answer must not
// depend on the C locale, and bytes above 0x7F pass unchanged. Pure
// functions of their arguments: any thread may call them.
#ifndef DIDEDUDU_UTIL_ASCII_TEXT_H_
#define DIDEDUDU_UTIL_ASCII_TEXT_H_

#include <climits>
#include <string>
#include <string_view>

namespace didedudu {

constexpr char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The white space of isspace in the C locale.
constexpr bool isAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The blanks that separate words on a line: space and tab.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The C0 controls and DEL: the bytes that data may not bring into a reply
// (ESC among them could switch an MXP client into secure mode) and that a
// setting may not hold unquoted.
constexpr bool isControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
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

// `text` with its ASCII letters in upper case.
inline std::string toAsciiUpper(std::string_view text) {
  std::string out;
  appendAsciiUpper(&out, text);
  return out;
}

// The text's leading integer the way atoi reads it (white space, an
// optional sign, decimal digits; 0 without digits), saturated to the int
// range instead of overflowing, since a user data file or a player's SQL
// may yield any digits at all.
inline int leadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude, capped just past the largest representable one.
  constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  if (negative) return static_cast<int>(-magnitude);  // -kCap is INT_MIN
  return static_cast<int>(magnitude > INT_MAX ? INT_MAX : magnitude);
}

// The data's test for a value worth showing: not empty and not led by the
// digit '0'. So "0" is absent while "-3" and "3D1" are present.
constexpr bool isPresentValue(std::string_view value) {
  return !value.empty() && value.front() != '0';
}

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_ASCII_TEXT_H_
