// One thread that runs jobs one at a time, in the order they were handed
// in: the look-up, query and clipboard workers are each one of these.
#ifndef DIDEDUDU_UTIL_SERIAL_WORKER_H_
#define DIDEDUDU_UTIL_SERIAL_WORKER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace didedudu {

// Jobs carry an owner tag (a link's number, say), so that one owner's work
// can be cancelled without touching anybody else's. The thread starts with
// the constructor.
//
// Cancelling. cancel(owner) drops that owner's waiting jobs (never run,
// destroyed outside the lock) and, when the running job is the owner's,
// raises the cancel flag and calls Options::on_cancel. The flag stays up
// until that job ends and is lowered before the next one starts, so one
// cancelled job never cancels the next.
//
// Handing over. A job ends by delivering what it made through
// Run::deliver, which runs the hand-over under the worker's lock unless
// the job was cancelled or the worker is stopping: once cancel(owner) or
// a stop has returned, no hand-over of a job it touched runs.
//
// Threads: submit, replaceWaiting, cancel and the stops from any thread
// but the worker's own; jobs and on_thread_start run on the worker;
// on_cancel runs on the thread that cancels, under the lock (it must not
// call back into the worker).
class SerialWorker {
 public:
  // What a running job sees of its run.
  class Run {
   public:
    // Its owner cancelled it, or the worker is stopping.
    bool cancelled() const;
    // Runs `hand_over` under the worker's lock unless cancelled(); true
    // when it ran.
    bool deliver(const std::function<void()>& hand_over);

   private:
    friend class SerialWorker;
    struct State;
    explicit Run(State* state) : state_(state) {}
    State* state_;
  };
  using Job = std::function<void(Run&)>;

  struct Options {
    std::function<void()> on_thread_start;  // runs first on the thread
    std::function<void()> on_cancel;        // the running job was cancelled
  };

  explicit SerialWorker(Options options = Options());
  ~SerialWorker();  // stop()
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `job` for `owner`, behind every job queued before. After a
  // stop the job is dropped.
  void submit(std::uint64_t owner, Job job);
  // Like submit, but first drops the owner's waiting jobs (not its running
  // one): only the latest of them matters.
  void replaceWaiting(std::uint64_t owner, Job job);
  void cancel(std::uint64_t owner);

  // Drops the waiting jobs, cancels the running one and returns once the
  // thread has ended. Idempotent, like the two below.
  void stop();
  // Runs the waiting jobs, then ends the thread; returns once it has.
  void finish();
  // Drops the waiting jobs and cancels the running one, but returns at
  // once: the thread ends on its own once that job returns, touching only
  // what the job holds and a state of the worker's own.
  void leave();

  // The flag that cancel() raises, for code that polls one (the
  // database's progress handler). Lives as long as the worker.
  const std::atomic<bool>* cancelFlag() const;
  // Jobs waiting, the running one not counted.
  std::size_t waiting() const;

 private:
  enum class Ending { kDrop, kRunQueued };
  void end(Ending how, bool wait);

  std::shared_ptr<Run::State> state_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_SERIAL_WORKER_H_
