// The query floor: decides for each text from the client whether it is a
// query for the equipment database, answers queries locally (item, details
// and qeq here, pops and loads in pops_loads.cc, the reply layouts in
// reply_layouts.h) and hands everything else back for the game. Replies go
// to a ReplySink and their plain copies to a Clipboard, both implemented by
// the front ends. Builds on present, db, settings and util.
#ifndef DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
#define DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_

#include <string>
#include <string_view>

#include "db/equipment_database.h"
#include "query/clipboard.h"
#include "query/command_words.h"
#include "query/reply_layouts.h"
#include "query/reply_sink.h"
#include "query/sql_text.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// The first column of a row read as a decimal integer the way atoi reads it
// (leading white space, a sign, digits; 0 when no digit), clamped to 32 bits.
int readIntColumn(const RowView& row);

// Borrows everything it is given; all must outlive the processor.
// `clipboard` may be null. Settings are read at every call.
class QueryCommandProcessor {
 public:
  QueryCommandProcessor(EquipmentDatabase& db, const ProxySettings& settings,
                        ReplySink& sink, Clipboard* clipboard)
      : db_(db), settings_(settings), sink_(sink), clipboard_(clipboard) {}

  // Returns `input` unchanged when it is not a query, and an empty text
  // when it was one (answered, no match or error alike); the reply has
  // then been handed to the sink. The reply is MXP when `mxp` is true and
  // plain otherwise; the first form takes it from the `mxp` setting.
  std::string processLine(std::string_view input);
  std::string processLine(std::string_view input, bool mxp);

 private:
  // item, details and qeq (query_command_processor.cc).
  void answerEqQuery(Command command, std::string_view tail);
  void answerOneItem(const std::string& select, bool player_sql, bool details);
  void answerItemList(const std::string& select, bool player_sql, int count);
  // pops and loads (pops_loads.cc).
  void answerPops(std::string_view tail);
  void answerLoaders(const std::string& rows);
  void answerPopItems(const std::string& rows, int count);
  void answerLoads(std::string_view tail);
  void answerMobs(const std::string& condition, int count);
  void answerCreatureItems(const std::string& condition);

  // Runs a count statement; on failure sends the query error and returns
  // false.
  bool countOrReport(const std::string& sql, bool player_sql, int* count);
  // Runs a select of the program's own, or one that holds the player's SQL
  // (only if it just reads); failures pass in silence.
  void select(const std::string& sql, bool player_sql,
              const RowCallback& callback);
  // The `wanted` column (longname or shortname) of the namemap row whose
  // `key_column` is `key`: the last one when several match, empty when none
  // does or the lookup fails.
  std::string namemapLookup(std::string_view wanted,
                            std::string_view key_column, std::string_view key);
  // The mode and command words of the reply being written.
  ReplyWords words() const;
  // Puts the plain form of `reply` on the clipboard.
  void copy(const std::string& reply);
  // Clipboard copy of `clip`'s plain form, then the send of `reply`.
  void deliver(const std::string& reply) { deliver(reply, reply); }
  void deliver(const std::string& reply, const std::string& clip);
  void send(std::string_view reply) { sink_.sendToClient(reply); }

  EquipmentDatabase& db_;
  const ProxySettings& settings_;
  ReplySink& sink_;
  Clipboard* clipboard_;
  bool mxp_ = false;  // the form of the reply being written
};

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
