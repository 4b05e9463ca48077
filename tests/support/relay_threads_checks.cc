/*
 * Ends timers and posted tasks early in several ways on a loop the caller supplies, then runs that
 * loop and compares the names the tasks left in a vector with the expected list. Both checks
 * finish with a task called "last", and the run stops when that name is the newest entry, so a
 * task that ran wrongly before it shows up as an extra name.
 */
#include "support/relay_threads_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace didedudu::testing {

using std::chrono::milliseconds;

void checkCancelledTimersNeverRun(RelayThreads& loop, const LetTimePass& wait,
                                  const RunLoopUntil& run) {
  std::vector<std::string> ran;
  auto note = [&ran](const char* what) {
    return [&ran, what] { ran.emplace_back(what); };
  };
  auto held = std::make_shared<int>(0);

  TimerHandle cancelled = loop.startTimer(milliseconds(10), note("cancelled"));
  cancelled.cancel();
  { TimerHandle dropped = loop.startTimer(milliseconds(10), note("dropped")); }
  TimerHandle replaced = loop.startTimer(milliseconds(10), note("replaced"));
  replaced = loop.startTimer(milliseconds(30), note("replacement"));
  TimerHandle moved_from = loop.startTimer(milliseconds(30), note("moved"));
  TimerHandle moved_to = std::move(moved_from);
  moved_from.cancel();  // empty: does nothing
  // An hour is far beyond this run, so only the cancel can destroy the task; until then its copy
  // of `held` keeps the use count above 1.
  TimerHandle released = loop.startTimer(std::chrono::hours(1), [held] {});
  released.cancel();
  EXPECT_EQ(held.use_count(), 1) << "a cancelled task is destroyed at once";

  // Both due in the same round: the first cancels the second.
  TimerHandle victim;
  // `victim` is captured by reference because its handle is assigned only after this timer starts.
  TimerHandle killer = loop.startTimer(milliseconds(20), [&] {
    ran.emplace_back("killer");
    victim.cancel();
  });
  victim = loop.startTimer(milliseconds(20), note("victim"));
  TimerHandle self;
  self = loop.startTimer(milliseconds(20), [&] {
    self.cancel();  // while it runs: no effect on this run
    ran.emplace_back("self");
  });
  TimerHandle last = loop.startTimer(milliseconds(60), note("last"));

  wait(milliseconds(40));  // every timer but `last` is due at once
  EXPECT_TRUE(run([&] { return !ran.empty() && ran.back() == "last"; }));
  // The order is by due time, then by start: "replacement" was started before "killer" but is due
  // at 30 ms against 20, and it comes before "moved", also due at 30.
  EXPECT_EQ(ran, (std::vector<std::string>{"killer", "self", "replacement",
                                           "moved", "last"}));
  // Each handle may still be cancelled or dropped after its run.
  moved_to.cancel();
}

void checkPostsOfAGoneOwnerNeverRun(RelayThreads& loop,
                                    const RunLoopUntil& run) {
  std::vector<std::string> ran;  // by the loop's thread only
  auto held = std::make_shared<int>(0);
  PostScope living(loop);
  std::optional<PostScope> gone(std::in_place, loop);

  living.post([&] { ran.emplace_back("revoked"); });
  living.revokeAll();
  living.post([&] { ran.emplace_back("after revoke"); });

  gone->post([&, held] { ran.emplace_back("gone, this thread"); });
  PostScope::Poster from_gone = gone->poster();
  PostScope::Poster from_living = living.poster();
  std::thread before([&] {
    from_gone([&] { ran.emplace_back("gone, other thread"); });
    from_living([&] { ran.emplace_back("living, other thread"); });
  });
  // Joined before the reset, so both posts are surely made while the scope still lives.
  before.join();
  gone.reset();
  // The poster is copied into the thread and outlives its scope.
  std::thread after([&, from_gone] {
    from_gone([&, held] { ran.emplace_back("gone, posted after its end"); });
  });
  after.join();
  living.post([&] { ran.emplace_back("last"); });

  EXPECT_TRUE(run([&] { return !ran.empty() && ran.back() == "last"; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"after revoke",
                                           "living, other thread", "last"}));
  EXPECT_EQ(held.use_count(), 1) << "revoked tasks are released";
}

}  // namespace didedudu::testing
