// The hostile qeq lines of the attack review, asked of the data set the
// program carries: each is answered at once with one reply, nothing goes to
// the game, and the database is left as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "didedudu_dataset.h"
#include "query/query_command_processor.h"
#include "support/compile_blowups.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

TEST(HostileQeqTest, AnsweredAtOnceAndNothingWritten) {
  EquipmentDatabase db;
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.loadEmbeddedDataSet(embeddedDataSetBytes()));
  ProxySettings settings;
  testing::RecordingSink sink;
  testing::RecordingClipboard clipboard;
  QueryCommandProcessor processor(db, settings, sink, &clipboard);
  const int items = testing::countRows(&db, "eq");
  const int changes = sqlite3_total_changes(db.handle());

  const std::string kTooBig = "Query error: string or blob too big\n";
  struct Case {
    std::string input;
    // The reply, or its beginning when it ends in "...", or either of two
    // replies with '|' between them.
    std::string reply;
  };
  const Case kCases[] = {
      {"qeq where length(printf('%.*c', 1000000000, 'x'))>0\r\n", kTooBig},
      {"qeq where 1 and length(printf('%.*c', 2147483647, 'x'))>0\r\n",
       kTooBig},
      {"qeq where instr(printf('%.*c',999990,'a'), "
       "printf('%.*c',400000,'a')||'b')\r\n",
       kTooBig},
      {"qeq where length(printf('%.*c', 1000000000, 'x'))>0 or "
       "length(printf('%.*c', 1000000000, 'y'))>0 or "
       "length(printf('%.*c', 1000000000, 'z'))>0\r\n",
       kTooBig},
      {"qeq where name='yeti fur boots' and fts3_tokenizer('simple', "
       "x'4141414141414141') is not null\r\n",
       "Query error: no such function: fts3_tokenizer\n"},
      {"qeq " + testing::cteChainCondition(12) + "\r\n",
       "Query error: out of memory\n|Query error: interrupted\n"},
      {"qeq where name like \"%yeti%\"\r\n",
       "3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n"},
      {"qeq where name ='yeti fur boots'\r\n", "yeti fur boots - ..."},
  };
  for (const Case& c : kCases) {
    sink.replies.clear();
    EXPECT_TRUE(processor.answerIfQuery(c.input)) << c.input;
    ASSERT_EQ(sink.replies.size(), 1u) << c.input;
    const std::string& reply = sink.replies[0];
    const size_t dots = c.reply.rfind("...");
    const size_t bar = c.reply.find('|');
    if (dots != std::string::npos && dots + 3 == c.reply.size()) {
      EXPECT_EQ(reply.substr(0, dots), c.reply.substr(0, dots)) << c.input;
    } else if (bar != std::string::npos) {
      EXPECT_TRUE(reply == c.reply.substr(0, bar) ||
                  reply == c.reply.substr(bar + 1))
          << c.input << " -> " << reply;
    } else {
      EXPECT_EQ(reply, c.reply) << c.input;
    }
    EXPECT_EQ(testing::countRows(&db, "eq"), items) << c.input;
    EXPECT_EQ(sqlite3_total_changes(db.handle()), changes) << c.input;
  }
}

}  // namespace
}  // namespace didedudu
