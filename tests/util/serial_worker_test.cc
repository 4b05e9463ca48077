// The serial worker: order, cancelling one owner's jobs, the cancel flag
// of a cancelled job never reaching the next, and the three ways to stop.
#include "util/serial_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace didedudu {
namespace {

// A job that can be held running until the test lets it go.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    wake_.notify_all();
  }
  void waitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = false;
};

// What the jobs did, in order: "NAME" when a job's hand-over ran,
// "NAME cancelled" when it found itself cancelled.
class Log {
 public:
  void add(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

struct Scenario {
  SerialWorker worker;
  Log log;
  Gate gate;
  std::promise<void> started;  // the held job is running

  // A job that delivers its name, or logs that it was cancelled.
  SerialWorker::Job job(std::string name) {
    return [this, name](SerialWorker::Run& run) {
      if (!run.deliver([&] { log.add(name); })) log.add(name + " cancelled");
    };
  }
  // A job that runs until the gate opens (or it is cancelled and the gate
  // opens), then behaves like job().
  SerialWorker::Job held(std::string name) {
    return [this, name](SerialWorker::Run& run) {
      started.set_value();
      gate.waitOpen();
      if (!run.deliver([&] { log.add(name); })) log.add(name + " cancelled");
    };
  }
  // Submits a held job for `owner` and waits until it runs.
  void hold(std::uint64_t owner, std::string name) {
    worker.submit(owner, held(std::move(name)));
    started.get_future().wait();
  }
  // Lets the held job go and waits until every job queued so far is done.
  void drain() {
    gate.open();
    std::promise<void> done;
    worker.submit(99, [&done](SerialWorker::Run&) { done.set_value(); });
    done.get_future().wait();
  }
};

struct Case {
  const char* name;
  std::function<void(Scenario&)> steps;
  std::vector<std::string> expected;
};

const Case kCases[] = {
    {"RunsInTheOrderSubmitted",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.submit(2, s.job("b"));
       s.worker.submit(1, s.job("c"));
       s.worker.submit(3, s.job("d"));
       s.drain();
     },
     {"a", "b", "c", "d"}},
    {"CancelDropsOnlyThatOwnersJobs",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.submit(1, s.job("b"));
       s.worker.submit(2, s.job("c"));
       s.worker.submit(1, s.job("d"));
       s.worker.submit(3, s.job("e"));
       s.worker.cancel(1);
       EXPECT_EQ(s.worker.waiting(), 2u);
       s.drain();
     },
     {"a cancelled", "c", "e"}},
    {"CancelLeavesAnotherOwnersRunningJob",
     [](Scenario& s) {
       s.hold(2, "a");
       s.worker.submit(1, s.job("b"));
       s.worker.cancel(1);
       s.drain();
     },
     {"a"}},
    {"CancelFlagIsLoweredForTheNextJob",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.cancel(1);
       EXPECT_TRUE(s.worker.cancelFlag()->load());
       // Both the same owner's next job and another's run in full.
       s.worker.submit(1, s.job("b"));
       s.worker.submit(2, s.job("c"));
       s.drain();
       EXPECT_FALSE(s.worker.cancelFlag()->load());
     },
     {"a cancelled", "b", "c"}},
    {"ReplaceWaitingKeepsTheRunningJobAndTheLatestWaiting",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.replaceWaiting(1, s.job("b"));
       s.worker.submit(2, s.job("c"));
       s.worker.replaceWaiting(1, s.job("d"));
       s.drain();
     },
     {"a", "c", "d"}},
    {"StopCancelsTheRunningJobAndDropsTheWaiting",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.submit(2, s.job("b"));
       s.worker.submit(3, s.job("c"));
       std::thread opener([&s] {
         // The stop must raise the flag before the job looks at it.
         while (!s.worker.cancelFlag()->load()) std::this_thread::yield();
         s.gate.open();
       });
       s.worker.stop();
       opener.join();
       s.worker.submit(4, s.job("d"));  // after a stop: dropped
       s.worker.stop();                 // and a second stop is harmless
     },
     {"a cancelled"}},
    {"FinishRunsTheWaitingJobsFirst",
     [](Scenario& s) {
       s.hold(1, "a");
       s.worker.submit(2, s.job("b"));
       s.gate.open();
       s.worker.finish();
     },
     {"a", "b"}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SerialWorkerTest : public ::testing::TestWithParam<Case> {};

TEST_P(SerialWorkerTest, Scenario) {
  Scenario s;
  GetParam().steps(s);
  s.worker.stop();
  EXPECT_EQ(s.log.entries(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialWorkerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(SerialWorkerHooksTest, ThreadStartRunsFirstAndCancelCallsBack) {
  std::thread::id start_thread, job_thread;
  int cancels = 0;
  Gate gate;
  std::promise<void> started;
  {
    SerialWorker worker(SerialWorker::Options{
        [&] { start_thread = std::this_thread::get_id(); },
        [&] { ++cancels; }});
    worker.submit(1, [&](SerialWorker::Run& run) {
      job_thread = std::this_thread::get_id();
      started.set_value();
      gate.waitOpen();
      EXPECT_TRUE(run.cancelled());
    });
    started.get_future().wait();
    worker.cancel(2);  // not the running job's owner
    EXPECT_EQ(cancels, 0);
    worker.cancel(1);
    EXPECT_EQ(cancels, 1);
    gate.open();
  }
  EXPECT_EQ(start_thread, job_thread);
  EXPECT_NE(start_thread, std::this_thread::get_id());
}

TEST(SerialWorkerLeaveTest, ReturnsAtOnceAndNothingIsHandedOverAfter) {
  // The job outlives the worker: what it touches is its own.
  struct Shared {
    Gate gate;
    std::promise<void> started;
    std::promise<bool> handed_over;
  };
  auto shared = std::make_shared<Shared>();
  auto worker = std::make_unique<SerialWorker>();
  worker->submit(1, [shared](SerialWorker::Run& run) {
    shared->started.set_value();
    shared->gate.waitOpen();
    shared->handed_over.set_value(run.deliver([] {}));
  });
  bool second_ran = false;
  worker->submit(2, [&second_ran](SerialWorker::Run&) { second_ran = true; });
  shared->started.get_future().wait();
  std::future<bool> handed_over = shared->handed_over.get_future();
  worker->leave();
  worker.reset();  // with the job still held
  shared->gate.open();
  EXPECT_FALSE(handed_over.get());
  EXPECT_FALSE(second_ran);
}

// A worker left at once, its thread idle or not even started: leaving
// never races the thread's own end (which some threads libraries cannot
// detach).
TEST(SerialWorkerLeaveTest, LeftAtOnceManyTimes) {
  for (int i = 0; i < 200; ++i) {
    SerialWorker worker;
    if (i % 2 == 0) worker.submit(1, [](SerialWorker::Run&) {});
    worker.leave();
  }
}

}  // namespace
}  // namespace didedudu
