#include "session/query_worker.h"

#include <utility>

namespace didedudu {

QueryWorker::QueryWorker(EquipmentDatabase& db,
                         std::function<void()> on_thread_start)
    : db_(db),
      worker_(SerialWorker::Options{std::move(on_thread_start),
                                    [this] { db_.interrupt(); }}) {
  // The flag outlasts the interrupt, which SQLite forgets between
  // statements; the worker lowers it before the next request.
  db_.setCancelFlag(worker_.cancelFlag());
}

QueryWorker::~QueryWorker() { stop(); }

void QueryWorker::submit(std::uint64_t owner, QueryRequest request,
                         std::function<void(QueryAnswer)> done) {
  worker_.submit(owner,
                 [this, request = std::move(request),
                  done = std::move(done)](SerialWorker::Run& run) mutable {
                   QueryAnswer reply = answer(request);
                   if (done) run.deliver([&] { done(std::move(reply)); });
                 });
}

void QueryWorker::cancel(std::uint64_t owner) { worker_.cancel(owner); }

void QueryWorker::stop() {
  worker_.stop();
  db_.setCancelFlag(nullptr);
}

QueryAnswer QueryWorker::answer(const QueryRequest& request) {
  collector_.answer = QueryAnswer{};
  processor_.answer(request);
  return std::move(collector_.answer);
}

}  // namespace didedudu
