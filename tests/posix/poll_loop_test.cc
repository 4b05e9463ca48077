// The poll loop's timers and posts: cancelled timers never run, posts for
// an owner that has gone never run.
#include "posix/poll_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/relay_threads_checks.h"

namespace didedudu {
namespace {

using std::chrono::milliseconds;

testing::RunLoopUntil runPollLoop(PollLoop& loop) {
  return [&loop](const std::function<bool()>& done) {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    loop.run(
        [&] { return !done() && std::chrono::steady_clock::now() < give_up; });
    return done();
  };
}

TEST(PollLoopTest, CancelledTimersNeverRun) {
  PollLoop loop;
  testing::checkCancelledTimersNeverRun(
      loop, [](milliseconds by) { std::this_thread::sleep_for(by); },
      runPollLoop(loop));
}

TEST(PollLoopTest, PostsOfAGoneOwnerNeverRun) {
  PollLoop loop;
  testing::checkPostsOfAGoneOwnerNeverRun(loop, runPollLoop(loop));
}

}  // namespace
}  // namespace didedudu
