/*
 * Answers query lines on the caller's own thread. open() fills the database and then builds the
 * processor, whose replies go through the sink to the caller's function, so answer() depends on an
 * earlier open() that succeeded.
 */
#include "session/one_shot_queries.h"

#include "db/equipment_database.h"
#include "query/query_command_processor.h"
#include "query/reply_sink.h"
#include "session/database_start.h"

namespace didedudu {

// Adapts the caller's function to the ReplySink interface the processor writes to.
struct OneShotQueries::Sink : ReplySink {
  explicit Sink(std::function<void(std::string_view)> reply)
      : reply(std::move(reply)) {}
  void sendToClient(std::string_view text) override { reply(text); }
  std::function<void(std::string_view)> reply;
};

OneShotQueries::OneShotQueries(const ProxySettings& settings,
                               std::function<void(std::string_view)> reply,
                               Clipboard* clipboard)
    : settings_(settings),
      sink_(std::make_unique<Sink>(std::move(reply))),
      clipboard_(clipboard),
      db_(std::make_unique<EquipmentDatabase>()) {}

// Defined here because the header only declares the types its unique_ptr members delete.
OneShotQueries::~OneShotQueries() = default;

Status OneShotQueries::open(std::optional<std::string_view> image,
                            LocalFiles& files, std::vector<Status>* notices) {
  Status opened = startDatabase(*db_, settings_, image, files, notices);
  // After a failed open() processor_ stays null, and answer() returns false for every line.
  if (opened.ok())
    processor_ = std::make_unique<QueryCommandProcessor>(*db_, settings_,
                                                         *sink_, clipboard_);
  return opened;
}

bool OneShotQueries::answer(const std::string& line) {
  return processor_ && processor_->answerIfQuery(line);
}

}  // namespace didedudu
