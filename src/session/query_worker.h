// The thread that answers queries: the one thread that uses the equipment
// database once start-up is over.
#ifndef DIDEDUDU_SESSION_QUERY_WORKER_H_
#define DIDEDUDU_SESSION_QUERY_WORKER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/equipment_database.h"
#include "query/clipboard.h"
#include "query/query_command_processor.h"
#include "query/reply_sink.h"
#include "relay/query_runner.h"
#include "settings/proxy_settings.h"
#include "util/serial_worker.h"

namespace didedudu {

// Runs the QueryCommandProcessor on a thread of its own, started by the
// constructor, one request at a time in the order submitted. Each request
// is a decided query with its reply form, so the worker reads nothing the
// UI thread changes. Cancelling raises the database's cancel flag (the
// worker's, lowered before the next request) and interrupts the statement under
// way, so a slow query stops within a few steps; another link's requests go on.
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

  // Requests waiting, the running one not counted. Any thread.
  std::size_t waiting() const { return worker_.waiting(); }

 private:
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

  // Answers `request` (worker thread).
  QueryAnswer answer(const QueryRequest& request);

  EquipmentDatabase& db_;
  // The processor reads settings only for whole lines, which never come
  // here.
  const ProxySettings no_settings_;
  Collector collector_;
  QueryCommandProcessor processor_{db_, no_settings_, collector_, &collector_};
  // Last: its thread ends before the members above go.
  SerialWorker worker_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_QUERY_WORKER_H_
