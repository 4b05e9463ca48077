// The thread that answers queries: the one thread that uses the equipment
// database once start-up is over.
#ifndef DIDEDUDU_SESSION_QUERY_WORKER_H_
#define DIDEDUDU_SESSION_QUERY_WORKER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "db/equipment_database.h"
#include "query/clipboard.h"
#include "query/query_command_processor.h"
#include "query/reply_sink.h"
#include "relay/query_runner.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// Runs the QueryCommandProcessor on a thread of its own, started by the
// constructor, one request at a time in the order submitted. Each request
// brings its settings, so the worker never reads what the UI thread
// changes. Cancelling sets the database's cancel flag and interrupts the
// statement under way, so a slow query stops within a few steps.
//
// Borrows `db`, which must stay open until stop() (or the destructor) has
// returned; from construction on no other thread may use it.
// `on_thread_start` (may be empty) runs first on the worker's thread: the
// front end lowers its priority there, so that a query that takes a whole
// core never slows the relay.
class QueryWorker : public QueryRunner {
 public:
  explicit QueryWorker(EquipmentDatabase& db,
                       std::function<void()> on_thread_start = nullptr);
  ~QueryWorker() override;  // stop()
  QueryWorker(const QueryWorker&) = delete;
  QueryWorker& operator=(const QueryWorker&) = delete;

  void submit(std::uint64_t owner, QueryRequest request,
              std::function<void(QueryAnswer)> done) override;
  void cancel(std::uint64_t owner) override;

  // Drops every waiting request, stops the running one and ends the
  // thread; returns once it has ended. Idempotent. Any thread but the
  // worker's.
  void stop();

 private:
  struct Job {
    std::uint64_t owner = 0;
    QueryRequest request;
    std::function<void(QueryAnswer)> done;
  };
  // The processor's ReplySink and Clipboard, filling the answer of the job
  // at hand (worker thread).
  class Collector : public ReplySink, public Clipboard {
   public:
    void sendToClient(std::string_view reply) override {
      answer.reply.append(reply);
    }
    void setText(std::string_view text) override {
      answer.copy = true;
      answer.clip.assign(text);
    }
    QueryAnswer answer;
  };

  void run();
  void stopRunning(std::uint64_t owner, bool all);

  EquipmentDatabase& db_;
  ProxySettings settings_;  // the running request's; worker thread only
  Collector collector_;
  QueryCommandProcessor processor_{db_, settings_, collector_, &collector_};
  std::atomic<bool> cancel_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool running_job_ = false;
  std::uint64_t running_owner_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_QUERY_WORKER_H_
