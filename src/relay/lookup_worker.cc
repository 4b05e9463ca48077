/*
 * Runs queued look-ups on one detached thread and hands the answers back through post. The queue
 * and stop flag sit in a mutex-guarded state that owner and thread share, so whichever lets go
 * last frees it.
 */
#include "relay/lookup_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace didedudu {

struct LookupWorker::State {
  struct Job {
    std::string host;
    std::string service;
    std::function<void(Expected<PeerAddresses>)> done;
  };
  Resolver resolve;
  std::function<void(std::function<void()>)> post;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopped = false;

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stopped || !jobs.empty(); });
        // Stopping wins over jobs still queued.
        if (stopped) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs unlocked, so a slow resolver holds up neither lookUp nor the destructor.
      Expected<PeerAddresses> found = resolve(job.host, job.service);
      std::lock_guard<std::mutex> lock(mutex);
      // Under the lock, so no post follows the owner's destruction.
      if (stopped) return;
      // The mutex is held here, so post must only queue the task; run at once, a done that calls
      // lookUp would deadlock.
      post([done = std::move(job.done), found = std::move(found)]() mutable {
        done(std::move(found));
      });
    }
  }
};

LookupWorker::LookupWorker(Resolver resolve,
                           std::function<void(std::function<void()>)> post)
    : state_(std::make_shared<State>()) {
  state_->resolve = std::move(resolve);
  state_->post = std::move(post);
  std::thread([state = state_] { state->run(); }).detach();
}

LookupWorker::~LookupWorker() {
  // Declared outside the lock's scope, so the dropped callbacks are destroyed after the mutex is
  // released.
  std::deque<State::Job> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
    dropped.swap(state_->jobs);
  }
  state_->wake.notify_all();
}

void LookupWorker::lookUp(std::string host, std::string service,
                          std::function<void(Expected<PeerAddresses>)> done) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->jobs.push_back(
        {std::move(host), std::move(service), std::move(done)});
  }
  state_->wake.notify_one();
}

}  // namespace didedudu
