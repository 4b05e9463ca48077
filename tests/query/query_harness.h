// A query processor over a test database, with its reply and clipboard
// recorded.
#ifndef DIDEDUDU_TESTS_QUERY_QUERY_HARNESS_H_
#define DIDEDUDU_TESTS_QUERY_QUERY_HARNESS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "query/query_command_processor.h"
#include "support/test_database.h"

namespace didedudu::testing {

// Borrows `db`, which must outlive the harness.
class QueryHarness {
 public:
  explicit QueryHarness(EquipmentDatabase& db)
      : processor_(db, settings, sink, &clipboard) {}

  // Answers `input` in the given mode; returns the reply (which must be the
  // only one), or "<none>".
  std::string ask(std::string_view input, bool mxp) {
    settings.mxp = mxp;
    sink.replies.clear();
    EXPECT_TRUE(processor_.answerIfQuery(input)) << input;
    EXPECT_EQ(sink.replies.size(), 1u) << input;
    return sink.replies.empty() ? "<none>" : sink.replies.back();
  }
  // The last clipboard copy, or "" when there was none.
  std::string lastCopy() const {
    return clipboard.copies.empty() ? "" : clipboard.copies.back();
  }

  ProxySettings settings;
  RecordingSink sink;
  RecordingClipboard clipboard;

 private:
  QueryCommandProcessor processor_;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_QUERY_QUERY_HARNESS_H_
