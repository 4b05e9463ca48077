/*
 * Runs queries one at a time on a separate thread: submit() queues a job, run() takes it, gathers
 * the processor's output into one answer and passes that to the job's callback on the worker
 * thread. The mutex guards the queue, the marks of the running job and the stop flag. cancel() and
 * stop() share one path that drops waiting jobs and breaks off the running one.
 */
#include "session/query_worker.h"

#include <utility>

namespace didedudu {

QueryWorker::QueryWorker(EquipmentDatabase& db,
                         std::function<void()> on_thread_start)
    : db_(db) {
  // Set before the thread starts, so that no query runs without the flag.
  db_.setCancelFlag(&cancel_);
  thread_ = std::thread([this, start = std::move(on_thread_start)] {
    if (start) start();
    run();
  });
}

QueryWorker::~QueryWorker() { stop(); }

void QueryWorker::submit(std::uint64_t owner, QueryRequest request,
                         std::function<void(QueryAnswer)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once stopping, a request is dropped and its callback is not called.
    if (stopping_) return;
    jobs_.push_back(Job{owner, std::move(request), std::move(done)});
  }
  wake_.notify_one();
}

void QueryWorker::cancel(std::uint64_t owner) { stopRunning(owner, false); }

void QueryWorker::stopRunning(std::uint64_t owner, bool all) {
  std::deque<Job> dropped;  // destroyed outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (all || it->owner == owner) {
        dropped.push_back(std::move(*it));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
    // Checked under the lock run() takes to mark its job, so the interrupt meets the right owner:
    // while a job of owner 7 runs, cancel(8) only removes waiting jobs.
    if (running_job_ && (all || running_owner_ == owner)) {
      // The flag outlasts the interrupt, which SQLite forgets between
      // statements; the worker clears it before the next request.
      cancel_.store(true);
      db_.interrupt();
    }
  }
}

void QueryWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  stopRunning(0, true);
  wake_.notify_one();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
    thread_.join();
  // The database may outlive the worker and must not keep a pointer to cancel_.
  db_.setCancelFlag(nullptr);
}

void QueryWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      // Taking the job, marking it and clearing the flag are one locked step: a cancel finds the
      // job either waiting or running, and its flag is not wiped afterwards.
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_job_ = true;
      running_owner_ = job.owner;
      cancel_.store(false);
    }
    settings_ = std::move(job.request.settings);
    collector_.answer = QueryAnswer{};
    if (!processor_.answerIfQuery(job.request.line, job.request.mxp))
      collector_.answer.forward = std::move(job.request.line);
    QueryAnswer answer = std::move(collector_.answer);
    bool cancelled;
    {
      // A cancel made before this point suppresses the callback; a later one finds no running job,
      // and the answer is still delivered.
      std::lock_guard<std::mutex> lock(mutex_);
      running_job_ = false;
      cancelled = cancel_.load();
    }
    if (!cancelled && job.done) job.done(std::move(answer));
  }
}

}  // namespace didedudu
