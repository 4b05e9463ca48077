// Timer handles and post scopes on the fake loop that the relay's tests
// use, so those tests can trust its timers and posts as the real loops'.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/fake_relay_platform.h"
#include "support/relay_threads_checks.h"

namespace didedudu {
namespace {

using std::chrono::milliseconds;
using testing::FakeRelayThreads;

bool runFake(FakeRelayThreads& loop, const std::function<bool()>& done) {
  for (int ms = 0; ms < 10000 && !done(); ++ms) {
    loop.runPosted();
    if (!done()) loop.advance(milliseconds(1));
  }
  return done();
}

TEST(FakeRelayThreadsTest, CancelledTimersNeverRun) {
  FakeRelayThreads loop;
  testing::checkCancelledTimersNeverRun(
      loop, [&](milliseconds by) { loop.advance(by); },
      [&](const std::function<bool()>& done) { return runFake(loop, done); });
  EXPECT_EQ(loop.delayedCount(), 0u);
}

TEST(FakeRelayThreadsTest, PostsOfAGoneOwnerNeverRun) {
  FakeRelayThreads loop;
  testing::checkPostsOfAGoneOwnerNeverRun(
      loop,
      [&](const std::function<bool()>& done) { return runFake(loop, done); });
}

}  // namespace
}  // namespace didedudu
