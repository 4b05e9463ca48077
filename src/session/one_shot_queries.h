// The console's query mode (--query): the database opened as a proxy run
// opens it, and each command line answered at once, without a relay.
#ifndef DIDEDUDU_SESSION_ONE_SHOT_QUERIES_H_
#define DIDEDUDU_SESSION_ONE_SHOT_QUERIES_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/clipboard.h"
#include "settings/proxy_settings.h"
#include "util/local_files.h"
#include "util/status.h"

namespace didedudu {

class EquipmentDatabase;
class QueryCommandProcessor;

// Borrows `settings` and `clipboard` (may be null: no copies), which must
// outlive it; `reply` receives each reply, whole, as it is made. One
// thread makes every call; the replies come on it, inside answer().
class OneShotQueries {
 public:
  OneShotQueries(const ProxySettings& settings,
                 std::function<void(std::string_view)> reply,
                 Clipboard* clipboard);
  ~OneShotQueries();
  OneShotQueries(const OneShotQueries&) = delete;
  OneShotQueries& operator=(const OneShotQueries&) = delete;

  // Opens the database; the Status and *notices as startDatabase gives
  // them (session/database_start.h). Call once, before answer().
  Status open(std::optional<std::string_view> image, LocalFiles& files,
              std::vector<Status>* notices);

  // Answers `line` (with its line end) when it is a query, and returns
  // true; false when it is none (a proxy would send it to the game).
  bool answer(const std::string& line);

 private:
  struct Sink;
  const ProxySettings& settings_;
  std::unique_ptr<Sink> sink_;
  Clipboard* clipboard_;
  std::unique_ptr<EquipmentDatabase> db_;
  std::unique_ptr<QueryCommandProcessor> processor_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_SESSION_ONE_SHOT_QUERIES_H_
