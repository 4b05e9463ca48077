// The cancel flag that stops a query from another thread: a statement
// under way ends within a few steps, and none runs while the flag is set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "db/equipment_database.h"
#include "support/test_database.h"

namespace didedudu {
namespace {

using testing::eqRecord;
using testing::loadLines;

constexpr char kEndless[] =
    "select * from eq where (with recursive c(x) as (select 1 union all "
    "select x + 1 from c) select count(*) from c) > 0";

class CancelFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadLines(&db_, {eqRecord("yeti fur boots"), "NAMEMAP", "POPS"});
    db_.setStatementTimeLimit(std::chrono::hours(1));
    db_.setCancelFlag(&cancel_);
  }
  EquipmentDatabase db_;
  std::atomic<bool> cancel_{false};
};

TEST_F(CancelFlagTest, SetFlagFailsEveryStatementUntilCleared) {
  cancel_ = true;
  Status status = db_.execute("select 1", nullptr);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "interrupted");
  EXPECT_FALSE(db_.executeReadOnly("select * from eq", nullptr).ok());
  cancel_ = false;
  status = db_.execute("select 1", nullptr);
  EXPECT_TRUE(status.ok()) << status.message();
}

TEST_F(CancelFlagTest, AnotherThreadStopsAStatementUnderWay) {
  for (bool interrupt : {false, true}) {
    cancel_ = false;
    std::atomic<bool> started{false};
    Status status;
    std::thread query([&] {
      started = true;
      status = db_.executeReadOnly(kEndless, nullptr);
    });
    while (!started) std::this_thread::yield();
    cancel_ = true;
    if (interrupt) db_.interrupt();
    query.join();  // an hour without the flag
    EXPECT_EQ(status.message(), "interrupted") << "interrupt " << interrupt;
  }
}

}  // namespace
}  // namespace didedudu
