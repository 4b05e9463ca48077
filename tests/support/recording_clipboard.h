// A Clipboard that records every copy, in order.
#ifndef DIDEDUDU_TESTS_SUPPORT_RECORDING_CLIPBOARD_H_
#define DIDEDUDU_TESTS_SUPPORT_RECORDING_CLIPBOARD_H_

#include <string>
#include <string_view>
#include <vector>

#include "query/clipboard.h"

namespace didedudu::testing {

class RecordingClipboard : public Clipboard {
 public:
  void setText(std::string_view text) override { copies.emplace_back(text); }
  std::vector<std::string> copies;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_RECORDING_CLIPBOARD_H_
