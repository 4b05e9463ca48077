/*
 * Checks byte counts written as short decimal text, and the phrase that pairs two of them.
 */
#include "relay/text_saving.h"

#include <gtest/gtest.h>

namespace didedudu {
namespace {

TEST(TextSavingTest, SizesForPeople) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Units step by 1000, with one rounded decimal: 1049 gives 1.0 kB, 1050 gives 1.1 kB, and 999950
  // moves up to 1.0 MB.
  const Case cases[] = {
      {0, "0 bytes"},         {999, "999 bytes"},         {1000, "1.0 kB"},
      {1049, "1.0 kB"},       {1050, "1.1 kB"},           {999949, "999.9 kB"},
      {999950, "1.0 MB"},     {12345678, "12.3 MB"},      {1900000, "1.9 MB"},
      {2000000000, "2.0 GB"}, {UINT64_MAX, "18446.7 PB"},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(textSavingText(12345678, 1900000), "12.3 MB of text in 1.9 MB");
}

}  // namespace
}  // namespace didedudu
