#include "relay/lookup_worker.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include "util/mutex.h"

namespace didedudu {

struct LookupWorker::State {
  struct Job {
    std::string host;
    std::string service;
    std::function<void(Expected<PeerAddresses>)> done;
  };
  Resolver resolve;
  std::function<void(std::function<void()>)> post;
  Mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs GUARDED_BY(mutex);
  bool stopped GUARDED_BY(mutex) = false;

  void run() {
    for (;;) {
      Job job;
      {
        MutexLock lock(mutex);
        lock.wait(wake, [this]() REQUIRES(mutex) {
          return stopped || !jobs.empty();
        });
        if (stopped) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Expected<PeerAddresses> found = resolve(job.host, job.service);
      MutexLock lock(mutex);
      // Under the lock, so no post follows the owner's destruction.
      if (stopped) return;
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
  std::deque<State::Job> dropped;
  {
    MutexLock lock(state_->mutex);
    state_->stopped = true;
    dropped.swap(state_->jobs);
  }
  state_->wake.notify_all();
}

void LookupWorker::lookUp(std::string host, std::string service,
                          std::function<void(Expected<PeerAddresses>)> done) {
  {
    MutexLock lock(state_->mutex);
    state_->jobs.push_back(
        {std::move(host), std::move(service), std::move(done)});
  }
  state_->wake.notify_one();
}

}  // namespace didedudu
