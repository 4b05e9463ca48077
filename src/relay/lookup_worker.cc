#include "relay/lookup_worker.h"

#include <utility>

namespace didedudu {

LookupWorker::LookupWorker(Resolver resolve,
                           std::function<void(std::function<void()>)> post)
    : resolve_(std::make_shared<const Resolver>(std::move(resolve))),
      post_(std::make_shared<const std::function<void(std::function<void()>)>>(
          std::move(post))) {}

// The look-up under way is not waited for; its answer is never posted.
LookupWorker::~LookupWorker() { worker_.leave(); }

void LookupWorker::lookUp(std::string host, std::string service,
                          std::function<void(Expected<PeerAddresses>)> done) {
  // The job holds the resolver and the post itself: a thread left behind
  // at the destruction touches nothing of this object.
  worker_.submit(0, [resolve = resolve_, post = post_, host = std::move(host),
                     service = std::move(service),
                     done = std::move(done)](SerialWorker::Run& run) mutable {
    Expected<PeerAddresses> found = (*resolve)(host, service);
    run.deliver([&] {
      (*post)([done = std::move(done), found = std::move(found)]() mutable {
        done(std::move(found));
      });
    });
  });
}

}  // namespace didedudu
