// The query floor: decides for each text from the client whether it is a
// query for the equipment database, answers queries locally (item, details
// and qeq here, pops and loads in pops_loads.cc, the reply layouts in
// reply_layouts.h) and hands everything else back for the game. Replies go
// to a ReplySink and their plain copies to a Clipboard, both implemented by
// the front ends. Builds on present, db, settings and util.
#ifndef DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
#define DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_

#include <optional>
#include <string>
#include <string_view>

#include "db/equipment_database.h"
#include "query/clipboard.h"
#include "query/command_words.h"
#include "query/query_request.h"
#include "query/reply_layouts.h"
#include "query/reply_sink.h"
#include "query/sql_text.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// The first column of a row read as a decimal integer the way atoi reads it
// (leading white space, a sign, digits; 0 when no digit), clamped to 32 bits.
int readIntColumn(const RowView& row);

// The SQL condition "`column` holds the search word ?1": a case-insensitive
// (ASCII) substring test on the bytes, with no wildcards (db's holds()).
std::string containsWord(std::string_view column);

// Borrows everything it is given; all must outlive the processor.
// `clipboard` may be null. Settings are read at every call. Not thread
// safe: one call at a time, on the thread that owns the database for now
// (the query worker in the proxy, the main thread for --query); the sink
// and the clipboard are called on that thread, before answerIfQuery
// returns.
class QueryCommandProcessor {
 public:
  QueryCommandProcessor(EquipmentDatabase& db, const ProxySettings& settings,
                        ReplySink& sink, Clipboard* clipboard)
      : db_(db), settings_(settings), sink_(sink), clipboard_(clipboard) {}

  // Answers `input` when it is a query and returns true (answered, no
  // match or error alike): the reply has then been handed to the sink.
  // Returns false, having sent nothing, when it is not one: the caller
  // passes the line on to the game as it is. When any statement of the
  // answer fails, the reply is "Query error: " and the database's message,
  // and the clipboard is left as it was. The reply is MXP when `mxp` is
  // true and plain otherwise; the first form takes it from the `mxp`
  // setting.
  bool answerIfQuery(std::string_view input);
  bool answerIfQuery(std::string_view input, bool mxp);

  // Answers a query already decided: the settings are not read, the reply
  // has the request's form, and the clipboard gets a copy only when the
  // request asks for one.
  void answer(const QueryRequest& request);

 private:
  // The columns that item/details, pops and loads search.
  enum class SearchColumn { kItemName, kPopsWhat, kPopsWho };

  // item, details and qeq (query_command_processor.cc).
  void answerEqQuery(Command command, std::string_view tail);
  void answerOneItem(const std::string& select, bool player_sql,
                     const SqlParams& params, bool details);
  void answerItemList(const std::string& select, bool player_sql,
                      const SqlParams& params, int count);
  // pops and loads (pops_loads.cc).
  void answerPops(std::string_view tail);
  void answerLoaders(const std::string& rows, const SqlParams& params);
  void answerPopItems(const std::string& rows, const SqlParams& params,
                      int count);
  void answerLoads(std::string_view tail);
  void answerMobs(const std::string& condition, const SqlParams& params,
                  int count);
  void answerCreatureItems(const std::string& condition,
                           const SqlParams& params);

  // Runs a statement of the program's own (with `params`), or one that
  // holds the player's SQL (only if it just reads). The first failure of an
  // answer is kept in error_; once one failed, later statements do not run
  // and return false.
  bool run(const std::string& sql, bool player_sql, const SqlParams& params,
           const RowCallback& callback);
  // Runs a count statement into *count (0 when it fails).
  bool count(const std::string& sql, bool player_sql, const SqlParams& params,
             int* count);
  // True when `word` is longer than every value of `column`, so that no
  // statement need run. The longest value is read once.
  bool cannotMatch(SearchColumn column, std::string_view word);
  // The `wanted` column (longname or shortname) of the namemap row whose
  // `key_column` is `key`: the last one when several match, empty when none
  // does.
  std::string namemapLookup(std::string_view wanted,
                            std::string_view key_column, std::string_view key);
  // The mode and command words of the reply being written.
  ReplyWords words() const;
  // Puts the plain form of `reply` on the clipboard.
  void copy(const std::string& reply);
  // When a statement of the answer failed, sends the query error and
  // returns true.
  bool reportFailure();
  // Clipboard copy of `clip`'s plain form, then the send of `reply`; the
  // query error instead when a statement failed.
  void deliver(const std::string& reply) { deliver(reply, reply); }
  void deliver(const std::string& reply, const std::string& clip);
  void send(std::string_view reply) { sink_.sendToClient(reply); }

  EquipmentDatabase& db_;
  const ProxySettings& settings_;
  ReplySink& sink_;
  Clipboard* clipboard_;
  bool mxp_ = false;                  // the form of the reply being written
  ReplyWords words_;                  // likewise, borrowing the request's words
  bool copy_ = false;                 // the reply being written is copied
  std::optional<std::string> error_;  // the answer's first failure
  std::optional<size_t> longest_[3];  // by SearchColumn, once read
};

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
