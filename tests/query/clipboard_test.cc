/*
 * Checks with a counting clipboard that copyToClipboard passes text on only when its flag is true,
 * and that it accepts a null clipboard.
 */
#include "query/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace didedudu {
namespace {

// Keeps its own copy of the text, so last outlives the caller's view.
class CountingClipboard : public Clipboard {
 public:
  void setText(std::string_view text) override { last = text, ++calls; }
  std::string last;
  int calls = 0;
};

TEST(CopyToClipboardTest, OffLeavesTheClipboardAlone) {
  CountingClipboard clipboard;
  copyToClipboard(&clipboard, false, "x");
  EXPECT_EQ(clipboard.calls, 0);
  copyToClipboard(&clipboard, true, "x");
  EXPECT_EQ(clipboard.last, "x");
  copyToClipboard(nullptr, true, "x");  // no clipboard at all: nothing happens
}

}  // namespace
}  // namespace didedudu
