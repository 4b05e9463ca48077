// The checks every RelayThreads loop must pass, shared by the tests of the
// fake, the poll loop and the Windows loop: a cancelled timer never runs,
// and a post for an owner that has gone never runs.
#ifndef DIDEDUDU_TESTS_SUPPORT_RELAY_THREADS_CHECKS_H_
#define DIDEDUDU_TESTS_SUPPORT_RELAY_THREADS_CHECKS_H_

#include <chrono>
#include <functional>

#include "relay/relay_threads.h"

namespace didedudu::testing {

// Runs `loop` until `done` holds (asked after each task); false when it
// did not within a few seconds (of the loop's own clock, for the fake).
using RunLoopUntil = std::function<bool(const std::function<bool()>& done)>;
// Lets `by` pass before the loop next runs (a sleep, or the fake's clock).
using LetTimePass = std::function<void(std::chrono::milliseconds by)>;

// Timers cancelled, dropped, replaced, cancelled by an earlier task due in
// the same round, or cancelling themselves while they run: only the ones
// left run, once each and in the order of their times; a cancelled
// timer's task is destroyed at the cancel.
void checkCancelledTimersNeverRun(RelayThreads& loop, const LetTimePass& wait,
                                  const RunLoopUntil& run);

// Posts through a PostScope, from this thread and from others, made before
// its revokeAll or its end, and after its end through a poster: only the
// posts of the scope still living and not revoked run.
void checkPostsOfAGoneOwnerNeverRun(RelayThreads& loop,
                                    const RunLoopUntil& run);

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_RELAY_THREADS_CHECKS_H_
