#include "util/serial_worker.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include "util/mutex.h"
#include "util/thread_annotations.h"

namespace didedudu {

struct SerialWorker::Run::State {
  struct Entry {
    std::uint64_t owner;
    Job job;
  };
  Options options;
  mutable Mutex mutex;
  std::condition_variable wake;
  std::deque<Entry> jobs GUARDED_BY(mutex);
  bool running GUARDED_BY(mutex) = false;
  std::uint64_t running_owner GUARDED_BY(mutex) = 0;
  bool stopping GUARDED_BY(mutex) = false;
  Ending ending GUARDED_BY(mutex) = Ending::kDrop;
  std::atomic<bool> cancel{false};  // raised and lowered under mutex
  std::thread thread;               // set once by the constructor

  // Raises the running job's cancellation.
  void cancelRunning() REQUIRES(mutex) {
    if (!running) return;
    cancel.store(true);
    if (options.on_cancel) options.on_cancel();
  }

  // Moves the waiting jobs of `owner` (all of them when `all`) to `into`.
  void takeWaiting(std::uint64_t owner, bool all, std::deque<Entry>* into)
      REQUIRES(mutex) {
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (all || it->owner == owner) {
        into->push_back(std::move(*it));
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
  }

  void loop() {
    if (options.on_thread_start) options.on_thread_start();
    for (;;) {
      Entry entry;
      {
        MutexLock lock(mutex);
        lock.wait(wake, [this]() REQUIRES(mutex) {
          return stopping || !jobs.empty();
        });
        if (jobs.empty() || (stopping && ending == Ending::kDrop)) return;
        entry = std::move(jobs.front());
        jobs.pop_front();
        running = true;
        running_owner = entry.owner;
        cancel.store(false);  // a cancelled job's flag is not the next one's
      }
      Run run(this);
      entry.job(run);
      entry.job = nullptr;  // what it holds goes before the next job starts
      MutexLock lock(mutex);
      running = false;
    }
  }
};

bool SerialWorker::Run::cancelled() const { return state_->cancel.load(); }

bool SerialWorker::Run::deliver(const std::function<void()>& hand_over) {
  MutexLock lock(state_->mutex);
  if (state_->cancel.load()) return false;
  if (state_->stopping && state_->ending == Ending::kDrop) return false;
  hand_over();
  return true;
}

SerialWorker::SerialWorker(Options options)
    : state_(std::make_shared<Run::State>()) {
  state_->options = std::move(options);
  state_->thread = std::thread([state = state_] { state->loop(); });
}

SerialWorker::~SerialWorker() { stop(); }

void SerialWorker::submit(std::uint64_t owner, Job job) {
  {
    MutexLock lock(state_->mutex);
    if (state_->stopping) return;
    state_->jobs.push_back({owner, std::move(job)});
  }
  state_->wake.notify_one();
}

void SerialWorker::replaceWaiting(std::uint64_t owner, Job job) {
  std::deque<Run::State::Entry> dropped;  // destroyed outside the lock
  {
    MutexLock lock(state_->mutex);
    if (state_->stopping) return;
    state_->takeWaiting(owner, false, &dropped);
    state_->jobs.push_back({owner, std::move(job)});
  }
  state_->wake.notify_one();
}

void SerialWorker::cancel(std::uint64_t owner) {
  // Destroyed after the lock: a job's captures may take locks of their own.
  std::deque<Run::State::Entry> dropped;
  MutexLock lock(state_->mutex);
  state_->takeWaiting(owner, false, &dropped);
  if (state_->running_owner == owner) state_->cancelRunning();
}

void SerialWorker::stop() { end(Ending::kDrop, true); }
void SerialWorker::finish() { end(Ending::kRunQueued, true); }
void SerialWorker::leave() { end(Ending::kDrop, false); }

void SerialWorker::end(Ending how, bool wait) {
  std::thread& thread = state_->thread;
  const bool own_thread =
      thread.joinable() && thread.get_id() != std::this_thread::get_id();
  // Detached before it is told to stop, while it surely still runs: not
  // every threads library detaches a thread that has ended (winpthreads
  // fails with ESRCH).
  if (own_thread && !wait) thread.detach();
  std::deque<Run::State::Entry> dropped;
  {
    MutexLock lock(state_->mutex);
    if (!state_->stopping) {
      state_->stopping = true;
      state_->ending = how;
    }
    if (state_->ending == Ending::kDrop) {
      state_->takeWaiting(0, true, &dropped);
      state_->cancelRunning();
    }
  }
  state_->wake.notify_all();
  dropped.clear();
  if (own_thread && wait) thread.join();
}

const std::atomic<bool>* SerialWorker::cancelFlag() const {
  return &state_->cancel;
}

std::size_t SerialWorker::waiting() const {
  MutexLock lock(state_->mutex);
  return state_->jobs.size();
}

}  // namespace didedudu
