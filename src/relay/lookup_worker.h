// The one thread that looks up game servers, so the loop never waits for
// a resolver.
#ifndef DIDEDUDU_RELAY_LOOKUP_WORKER_H_
#define DIDEDUDU_RELAY_LOOKUP_WORKER_H_

#include <functional>
#include <memory>
#include <string>

#include "relay/network.h"
#include "util/serial_worker.h"

namespace didedudu {

// Starts its thread on construction. Look-ups run one at a time in the
// order asked. Created, used and destroyed on the UI thread.
//
// Destruction never waits for a look-up under way: the thread is left to
// finish on its own (the only thread the program may leave behind at
// exit), touching nothing but the Resolver and a state of its own; the
// answers it has not handed over are dropped.
class LookupWorker {
 public:
  // `post` hands a task to the UI thread (RelayThreads::postToUiThread); it
  // is called on the worker, never after the destructor has returned.
  LookupWorker(Resolver resolve,
               std::function<void(std::function<void()>)> post);
  ~LookupWorker();
  LookupWorker(const LookupWorker&) = delete;
  LookupWorker& operator=(const LookupWorker&) = delete;

  // Looks up `host` with `service` on the worker; `done` then runs on the UI
  // thread with the answer, through `post`.
  void lookUp(std::string host, std::string service,
              std::function<void(Expected<PeerAddresses>)> done);

 private:
  const std::shared_ptr<const Resolver> resolve_;  // shared with the thread
  const std::shared_ptr<const std::function<void(std::function<void()>)>> post_;
  SerialWorker worker_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LOOKUP_WORKER_H_
