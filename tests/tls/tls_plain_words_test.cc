/*
 * Checks the test that tells the start of a TLS record from plain text by its first bytes: content
 * type, major version 3, then a minor version up to 4.
 */
#include "tls/tls_plain_words.h"

#include <gtest/gtest.h>

#include <string>

namespace didedudu {
namespace {

TEST(TlsPlainWordsTest, TellsARecordStartFromPlainText) {
  const struct {
    const char* name;
    std::string head;
    bool tls;
  } cases[] = {
      {"nothing yet", "", false},
      {"a handshake record", std::string("\x16\x03\x01", 3), true},
      {"an alert record, TLS 1.2", std::string("\x15\x03\x03", 3), true},
      {"one byte that may become one", std::string("\x15", 1), true},
      {"a banner", "Welcome", false},
      {"a telnet command first", "\xff\xfb\x01", false},
      {"a content type out of range", std::string("\x18\x03\x01", 3), false},
      {"not version 3", std::string("\x16\x02\x01", 3), false},
      {"a minor version beyond 3.4", std::string("\x16\x03\x05", 3), false},
  };
  // A lone 0x15 is accepted because the bytes so far fit, while an empty head is not.
  for (const auto& c : cases)
    EXPECT_EQ(looksLikeTlsRecord(c.head), c.tls) << c.name;
}

}  // namespace
}  // namespace didedudu
