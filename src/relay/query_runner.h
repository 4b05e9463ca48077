// Where the relay sends the lines that are queries: a worker of its own, so
// that the game's text keeps flowing while the database answers.
#ifndef DIDEDUDU_RELAY_QUERY_RUNNER_H_
#define DIDEDUDU_RELAY_QUERY_RUNNER_H_

#include <cstdint>
#include <functional>
#include <string>

#include "query/query_request.h"

namespace didedudu {

// What the worker makes of a request. A request is always a query, so
// there is always a reply (a "no match" or an error included).
struct QueryAnswer {
  std::string reply;  // for the client
  // The plain copy for the clipboard, when the request asked for one.
  bool copy = false;
  std::string clip;
};

// Answers requests one at a time, in the order submitted, on a thread of
// its own. Lives as long as the ConnectionRelay that uses it.
class QueryRunner {
 public:
  virtual ~QueryRunner() = default;

  // Queues `request` for `owner` (a link's number). `done` is called once
  // with the answer, on the runner's thread (it posts to the UI thread),
  // unless the request is cancelled first. UI thread.
  virtual void submit(std::uint64_t owner, QueryRequest request,
                      std::function<void(QueryAnswer)> done) = 0;

  // Drops the waiting requests of `owner` (their `done` is never called)
  // and stops its running one, whose `done` may still come with what it
  // had when it stopped; the relay drops answers of links that have
  // ended. UI thread.
  virtual void cancel(std::uint64_t owner) = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_QUERY_RUNNER_H_
