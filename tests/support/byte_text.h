// Byte strings written as numbers, for telnet commands in tests.
#ifndef DIDEDUDU_TESTS_SUPPORT_BYTE_TEXT_H_
#define DIDEDUDU_TESTS_SUPPORT_BYTE_TEXT_H_

#include <initializer_list>
#include <string>

namespace didedudu::testing {

// bytes({255, 253, 3}) is "\xff\xfd\x03".
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_BYTE_TEXT_H_
