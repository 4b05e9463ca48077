// The query worker through its serial worker: answers in order, one link's
// cancel stopping its slow query without touching the next query or
// another link's, and a stop with requests waiting.
#include "session/query_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "didedudu_dataset.h"
#include "query/query_command_processor.h"
#include "support/recording_clipboard.h"
#include "support/test_database.h"

namespace didedudu::testing {
namespace {

constexpr char kEndless[] =
    "qeq where (with recursive c(x) as (select 1 union all select x + 1 "
    "from c) select count(*) from c) > 0\n";

class QueryWorkerTest : public ::testing::Test {
 protected:
  QueryWorkerTest() {
    loadLines(&db_, {eqRecord("yeti fur boots"), eqRecord("ogre club"),
                     "NAMEMAP", "POPS"});
    // Only a cancel ends the endless query.
    db_.setStatementTimeLimit(std::chrono::minutes(20));
  }

  void submit(std::uint64_t owner, std::string line) {
    const ProxySettings settings;
    worker_.submit(owner,
                   makeQueryRequest(settings, *matchQuery(settings, line), line,
                                    /*mxp=*/false),
                   [this, owner, line](QueryAnswer answer) {
                     std::lock_guard<std::mutex> lock(mutex_);
                     answers_.push_back(std::to_string(owner) + " " + line +
                                        "-> " + answer.reply);
                     changed_.notify_all();
                   });
  }
  // Submits the endless query for `owner` and waits until it runs.
  void submitEndless(std::uint64_t owner) {
    submit(owner, kEndless);
    while (worker_.waiting() > 0) std::this_thread::yield();
  }
  // The answers once `count` have come; fewer when they stop coming (a
  // lost answer fails the test instead of hanging it).
  std::vector<std::string> waitForAnswers(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30),
                      [&] { return answers_.size() >= count; });
    return answers_;
  }

  EquipmentDatabase db_;
  QueryWorker worker_{db_};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> answers_;  // "OWNER LINE-> REPLY"
};

TEST_F(QueryWorkerTest, AnswersInTheOrderSubmitted) {
  submit(1, "item yeti\n");
  submit(2, "item ogre\n");
  submit(1, "item yeti\n");
  const std::vector<std::string> answers = waitForAnswers(3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].rfind("1 item yeti\n-> yeti fur boots", 0), 0u)
      << answers[0];
  EXPECT_EQ(answers[1].rfind("2 item ogre\n-> ogre club", 0), 0u) << answers[1];
  EXPECT_EQ(answers[2].rfind("1 item yeti\n-> yeti fur boots", 0), 0u)
      << answers[2];
}

// After one link's cancel during a slow query, the requests queued behind
// it for another link, and that link's own next request, are answered in
// full: the cancel flag went down with the cancelled query.
TEST_F(QueryWorkerTest, CancelStopsOnlyThatLinksQueriesAndNotTheNext) {
  struct Case {
    const char* name;
    std::uint64_t cancelled;  // the link that cancels
    std::uint64_t next;       // whose request comes after the cancel
  };
  const Case cases[] = {{"SameLinkAsksAgain", 1, 1}, {"AnotherLinkAsks", 1, 2}};
  std::uint64_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    submitEndless(base + c.cancelled);
    submit(base + c.cancelled, "item ogre\n");  // dropped by the cancel
    submit(base + 7, "item yeti\n");            // another link's: kept
    worker_.cancel(base + c.cancelled);
    submit(base + c.next, "item yeti\n");
    const std::vector<std::string> answers = waitForAnswers(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].rfind(std::to_string(base + 7) + " item yeti\n-> "
                                                          "yeti fur boots",
                               0),
              0u)
        << answers[0];
    EXPECT_EQ(
        answers[1].rfind(
            std::to_string(base + c.next) + " item yeti\n-> yeti fur boots", 0),
        0u)
        << answers[1];
    base += 10;
  }
}

TEST_F(QueryWorkerTest, StopWithSixteenWaitingEndsTheRunningQuery) {
  submitEndless(1);
  for (int i = 0; i < 16; ++i) submit(2 + i % 3, "item yeti\n");
  worker_.stop();  // returns: the endless query was stopped
  worker_.stop();
  submit(1, "item yeti\n");  // after the stop: never answered
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_TRUE(answers_.empty());
}

// The worker answers from the typed request alone, its processor seeing no
// settings: over the built-in data set, with command words and forms of the
// player's own, its answers and copies are those of the one-shot path, which
// reads the line and the settings.
TEST(QueryWorkerDifferentialTest, TypedRequestsAnswerAsTheSettingsWould) {
  ProxySettings settings;
  settings.qeq_command = "q";
  settings.item_command = "id";
  settings.detail_command = "ident";
  settings.pops_command = "whence";
  settings.loads_command = "carries";
  settings.use_clipboard = true;
  // One database per path: the worker's is its thread's alone.
  EquipmentDatabase worker_db, direct_db;
  for (EquipmentDatabase* db : {&worker_db, &direct_db}) {
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->loadEmbeddedDataSet(embeddedDataSetBytes()));
  }
  std::vector<std::string> lines;
  ASSERT_TRUE(direct_db
                  .execute("select name from eq where rowid % 3 = 0",
                           [&](const RowView& row) {
                             const std::string name(row.value(0));
                             lines.push_back("id " + name + "\n");
                             lines.push_back("ident " + name + "\r\n");
                           })
                  .ok());
  lines.push_back("whence fur\n");
  lines.push_back("carries guard\n");
  lines.push_back("q where ac > 5 order by ac desc, name\n");
  lines.push_back("id zqxjvw\n");

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<QueryAnswer> answers;
  {
    QueryWorker worker(worker_db);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool mxp = i % 4 < 2;
      worker.submit(1,
                    makeQueryRequest(settings, *matchQuery(settings, lines[i]),
                                     lines[i], mxp),
                    [&](QueryAnswer answer) {
                      std::lock_guard<std::mutex> lock(mutex);
                      answers.push_back(std::move(answer));
                      changed.notify_all();
                    });
    }
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::minutes(2),
                     [&] { return answers.size() == lines.size(); });
  }
  ASSERT_EQ(answers.size(), lines.size());

  RecordingSink sink;
  RecordingClipboard clipboard;
  QueryCommandProcessor direct(direct_db, settings, sink, &clipboard);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    sink.replies.clear();
    clipboard.copies.clear();
    ASSERT_TRUE(direct.answerIfQuery(lines[i], i % 4 < 2)) << lines[i];
    std::string reply;
    for (const std::string& part : sink.replies) reply += part;
    EXPECT_EQ(answers[i].reply, reply) << lines[i];
    EXPECT_EQ(answers[i].copy, !clipboard.copies.empty()) << lines[i];
    if (!clipboard.copies.empty()) {
      EXPECT_EQ(answers[i].clip, clipboard.copies.back()) << lines[i];
    }
    if (::testing::Test::HasFailure()) break;  // one line tells enough
  }
}

}  // namespace
}  // namespace didedudu::testing
