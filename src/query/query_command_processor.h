// Decides for each text from the client whether it is a query for the
// equipment database, answers queries locally, and hands everything else
// back for the game.
#ifndef DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
#define DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_

#include <string>
#include <string_view>

#include "db/equipment_database.h"
#include "present/reply_markup.h"
#include "query/clipboard.h"
#include "query/reply_sink.h"
#include "settings/proxy_settings.h"

namespace didedudu {

// The argument of item, details, pops and loads: every byte of `tail` with
// CR and LF left out and each apostrophe doubled, ready to stand inside an
// SQL string literal. LIKE wildcards keep their meaning.
std::string escapeArgument(std::string_view tail);

// `text` with each apostrophe doubled, as inside an SQL string literal.
std::string doubleApostrophes(std::string_view text);

// `text` as an SQL string literal: in apostrophes, inner ones doubled (what
// SQLite's %Q makes of a text).
std::string sqlQuote(std::string_view text);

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
  // then been handed to the sink.
  std::string processLine(std::string_view input);

 private:
  enum class Command { kQeq, kItem, kDetails, kPops, kLoads };

  void answerEqQuery(Command command, std::string_view tail);
  void answerPops(std::string_view tail);
  void answerLoads(std::string_view tail);
  // Runs a count statement; on failure sends the query error and returns
  // false.
  bool countOrReport(const std::string& sql, bool player_sql, int* count);
  // Clipboard copy of the reply's plain form, then the send.
  void deliver(const std::string& reply);
  void send(std::string_view reply) { sink_.sendToClient(reply); }
  // Appends data to a reply, MXP-escaped in MXP mode.
  void data(std::string* out, std::string_view text) const {
    appendData(out, text, settings_.mxp);
  }

  EquipmentDatabase& db_;
  const ProxySettings& settings_;
  ReplySink& sink_;
  Clipboard* clipboard_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_QUERY_COMMAND_PROCESSOR_H_
