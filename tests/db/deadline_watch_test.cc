// The watch that raises a flag when a statement's deadline passes, so that
// the thread running the statement never reads the clock to notice it.
#include "db/deadline_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace didedudu {
namespace {

using Clock = DeadlineWatch::Clock;
using std::chrono::hours;
using std::chrono::milliseconds;
constexpr Clock::time_point kNone = Clock::time_point::max();

// Waits for the watcher (a busy machine may be slow to run it); false when
// the flag is not up within a minute.
bool becomesLate(const DeadlineWatch& watch) {
  const Clock::time_point give_up = Clock::now() + std::chrono::minutes(1);
  while (!watch.late()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

TEST(DeadlineWatchTest, FlagRisesWhenTheDeadlinePassesAndFallsOnRestore) {
  DeadlineWatch watch;
  // Twice: the watcher sleeps again after it has raised the flag once.
  for (int round = 0; round < 2; ++round) {
    const Clock::time_point previous =
        watch.arm(Clock::now() + milliseconds(20));
    EXPECT_EQ(previous, kNone);
    EXPECT_TRUE(becomesLate(watch)) << "round " << round;
    watch.restore(previous);
    EXPECT_FALSE(watch.late()) << "round " << round;
  }
}

TEST(DeadlineWatchTest, PassedDeadlineIsLateAtOnce) {
  DeadlineWatch watch;
  watch.arm(Clock::now() - milliseconds(1));
  EXPECT_TRUE(watch.late());
  watch.restore(kNone);
  EXPECT_FALSE(watch.late());
}

// A statement run from a row callback keeps the outer deadline when its
// own is later, and gives the outer one back, flag down, when its own
// earlier one has passed.
TEST(DeadlineWatchTest, NestedScopesNeverExtendTheOuterDeadline) {
  DeadlineWatch watch;
  const Clock::time_point outer = Clock::now() - milliseconds(1);
  watch.arm(outer);
  EXPECT_EQ(watch.arm(Clock::now() + hours(1)), outer);
  EXPECT_TRUE(watch.late());
  watch.restore(outer);
  EXPECT_TRUE(watch.late());
  watch.restore(kNone);

  const Clock::time_point far = Clock::now() + hours(1);
  watch.arm(far);
  EXPECT_EQ(watch.arm(Clock::now() + milliseconds(10)), far);
  EXPECT_TRUE(becomesLate(watch));
  watch.restore(far);
  EXPECT_FALSE(watch.late());
  // The far deadline is still watched, and a nearer one still noticed.
  watch.arm(Clock::now() + milliseconds(10));
  EXPECT_TRUE(becomesLate(watch));
}

// The outer deadline still ahead: an inner scope with a later one must not
// move it, so the flag rises when the outer one passes, inside the scope.
TEST(DeadlineWatchTest, LaterInnerDeadlineLeavesAnOuterOneAheadInForce) {
  DeadlineWatch watch;
  const Clock::time_point outer = Clock::now() + milliseconds(30);
  EXPECT_EQ(watch.arm(outer), kNone);
  EXPECT_FALSE(watch.late());
  EXPECT_EQ(watch.arm(Clock::now() + hours(1)), outer);
  EXPECT_TRUE(becomesLate(watch));
  watch.restore(outer);
  EXPECT_TRUE(watch.late());  // the outer one has passed too
  watch.restore(kNone);
  EXPECT_FALSE(watch.late());
}

TEST(DeadlineWatchTest, StopEndsTheWatcherWhileItWaits) {
  DeadlineWatch watch;
  watch.arm(Clock::now() + hours(1));
  watch.stop();  // returns at once, not in an hour
  EXPECT_FALSE(watch.late());
}

}  // namespace
}  // namespace didedudu
