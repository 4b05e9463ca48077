// Small databases for tests, filled from records written inline.
#ifndef DIDEDUDU_TESTS_SUPPORT_TEST_DATABASE_H_
#define DIDEDUDU_TESTS_SUPPORT_TEST_DATABASE_H_

#include <string>
#include <string_view>
#include <vector>

#include "db/equipment_database.h"
#include "query/clipboard.h"
#include "query/reply_sink.h"
#include "support/recording_clipboard.h"

namespace didedudu::testing {

// An eq record with the given name and, by column, the given overrides;
// every other value is the data set's "nothing": 0, '' or 'NONE'.
std::string eqRecord(std::string_view name,
                     std::vector<std::pair<int, std::string>> overrides = {});

// Opens `db` and loads `lines` (one record each, markers included) as a
// user data file would be loaded.
void loadLines(EquipmentDatabase* db, const std::vector<std::string>& lines);

// The sealed database image of `records` (markers included), loaded as the
// built-in data set is, as the build's image tool makes it.
std::string sealedImageOf(const std::vector<std::string>& records);

// Counts the rows of a table.
int countRows(EquipmentDatabase* db, std::string_view table);

// Collects what the processor sends.
class RecordingSink : public ReplySink {
 public:
  void sendToClient(std::string_view reply) override {
    replies.emplace_back(reply);
  }
  std::vector<std::string> replies;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_TEST_DATABASE_H_
