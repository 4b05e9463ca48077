#include "query/query_command_processor.h"

#include "present/detailed_item_view.h"
#include "present/item_summary_line.h"
#include "present/reply_markup.h"
#include "present/separated_list.h"
#include "query/player_sql.h"
#include "query/qeq_help.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

constexpr std::string_view kSelectCountFromEq = "select count(*) from eq ";
constexpr std::string_view kSelectAllFromEq = "select * from eq ";

// The database's message may quote the player's SQL: written as data, it
// can bring no control byte or markup along.
std::string queryError(std::string_view message, bool mxp) {
  std::string reply(kQueryError);
  appendData(&reply, message, mxp);
  reply += '\n';
  return reply;
}

// The statements of one eq query.
struct EqStatements {
  std::string count;  // counts the rows
  std::string rows;   // every row, for the one item
  std::string list;   // the rows that a list shows at most
};

EqStatements eqStatements(bool qeq, std::string_view tail) {
  const std::string limit = " limit " + std::to_string(kMaxListEntries);
  if (!qeq) {
    // item and details: the name holds the search word (?1).
    const std::string condition = "where " + containsWord("name");
    return {std::string(kSelectCountFromEq) + condition,
            std::string(kSelectAllFromEq) + condition,
            std::string(kSelectAllFromEq) + condition + limit};
  }
  // The player's own SQL, run only if it just reads. Its rows are counted
  // and capped over the statement as a subquery, so that limits, offsets,
  // grouping and unions count what is listed.
  std::string rows = std::string(kSelectAllFromEq) + std::string(tail);
  const std::optional<std::string> subquery = playerSubquery(tail);
  if (!subquery) {
    // A tail that would break out of the subquery is run as written: it is
    // then no single valid statement, and the read-only guard refuses it
    // with the database's own message.
    return {std::string(kSelectCountFromEq) + std::string(tail), rows, rows};
  }
  return {"select count(*) from " + *subquery, rows,
          "select * from " + *subquery + limit};
}

}  // namespace

std::string containsWord(std::string_view column) {
  return "holds(" + std::string(column) + ", ?1)";
}

int readIntColumn(const RowView& row) { return leadingInteger(row.value(0)); }

bool QueryCommandProcessor::answerIfQuery(std::string_view input) {
  return answerIfQuery(input, settings_.mxp);
}

bool QueryCommandProcessor::answerIfQuery(std::string_view input, bool mxp) {
  const std::optional<MatchedQuery> match = matchQuery(settings_, input);
  if (!match) return false;
  answer(makeQueryRequest(settings_, *match, input, mxp));
  return true;
}

void QueryCommandProcessor::answer(const QueryRequest& request) {
  mxp_ = request.mxp;
  copy_ = request.copy;
  words_.mxp = request.mxp;
  words_.qeq = request.qeq_word;
  words_.details = request.details_word;
  words_.pops = request.pops_word;
  words_.loads = request.loads_word;
  error_.reset();
  const std::string_view tail = request.argument;
  switch (request.command) {
    case Command::kPops:
      answerPops(tail);
      break;
    case Command::kLoads:
      answerLoads(tail);
      break;
    default:
      answerEqQuery(request.command, tail);
      break;
  }
}

bool QueryCommandProcessor::run(const std::string& sql, bool player_sql,
                                const SqlParams& params,
                                const RowCallback& callback) {
  if (error_) return false;
  Status status = player_sql ? db_.executeReadOnly(sql, callback)
                             : db_.execute(sql, params, callback);
  if (!status.ok() && !error_) error_ = status.message();
  return status.ok();
}

bool QueryCommandProcessor::count(const std::string& sql, bool player_sql,
                                  const SqlParams& params, int* count) {
  *count = 0;
  return run(sql, player_sql, params,
             [count](const RowView& row) { *count = readIntColumn(row); });
}

bool QueryCommandProcessor::cannotMatch(SearchColumn column,
                                        std::string_view word) {
  std::optional<size_t>& longest = longest_[static_cast<int>(column)];
  if (!longest) {
    static constexpr const char* kLongest[] = {
        "select max(length(cast(name as blob))) from eq",
        "select max(length(cast(what as blob))) from pops",
        "select max(length(cast(who as blob))) from pops"};
    int bytes = -1;
    const Status status =
        db_.execute(kLongest[static_cast<int>(column)],
                    [&](const RowView& row) { bytes = readIntColumn(row); });
    if (!status.ok() || bytes < 0) return false;  // let the query tell
    longest = static_cast<size_t>(bytes);
  }
  return word.size() > *longest;
}

std::string QueryCommandProcessor::namemapLookup(std::string_view wanted,
                                                 std::string_view key_column,
                                                 std::string_view key) {
  std::string found;
  const std::string sql = "select " + std::string(wanted) +
                          " from namemap where " + std::string(key_column) +
                          " = ?1";
  run(sql, false, {key},
      [&](const RowView& row) { found.assign(row.value(0)); });
  return found;
}

ReplyWords QueryCommandProcessor::words() const { return words_; }

void QueryCommandProcessor::copy(const std::string& reply) {
  // A plain reply holds no markup, and stripping it would cut data that
  // holds a '<' (a damage of "1D<4" would lose "<4 ...>").
  copyToClipboard(clipboard_, copy_, mxp_ ? stripMarkup(reply) : reply);
}

bool QueryCommandProcessor::reportFailure() {
  if (!error_) return false;
  // Only the player's SQL can name a column that eq lacks.
  send(queryError(withColumnList(*error_, settings_.qeq_command), mxp_));
  return true;
}

void QueryCommandProcessor::deliver(const std::string& reply,
                                    const std::string& clip) {
  if (reportFailure()) return;
  copy(clip);
  send(reply);
}

void QueryCommandProcessor::answerEqQuery(Command command,
                                          std::string_view tail) {
  const bool qeq = command == Command::kQeq;
  if (qeq && isQeqHelp(tail)) {
    send(qeqHelpReply(settings_.qeq_command, mxp_));
    return;
  }
  const std::string word = qeq ? std::string() : searchWord(tail);
  const SqlParams params = {word};
  if (!qeq && cannotMatch(SearchColumn::kItemName, word)) {
    send(kNoMatchesFound);
    return;
  }
  const EqStatements statements = eqStatements(qeq, tail);
  int count = 0;
  if (!this->count(statements.count, qeq, params, &count)) {
    reportFailure();
  } else if (count == 0) {
    send(kNoMatchesFound);
  } else if (count == 1) {
    answerOneItem(statements.rows, qeq, params, command == Command::kDetails);
  } else {
    answerItemList(statements.list, qeq, params, count);
  }
}

// The summary line; for details the detailed view, while the clipboard
// still gets the summary line.
void QueryCommandProcessor::answerOneItem(const std::string& select,
                                          bool player_sql,
                                          const SqlParams& params,
                                          bool details) {
  const bool mxp = mxp_;
  std::string summary;
  std::string view;
  run(select, player_sql, params, [&](const RowView& row) {
    // The link of the summary line names the item as the game shows it.
    const std::string long_name =
        mxp ? namemapLookup("longname", "shortname", row.value(0)) : "";
    SummaryStyle style;
    style.mxp = mxp;
    style.pops_word = words_.pops;
    style.details_word = words_.details;
    style.long_name = long_name;
    writeItemSummaryLine(&summary, row, style);
    if (details) writeDetailedItemView(&view, row, mxp);
  });
  if (reportFailure()) return;
  if (summary.empty()) {
    // The count saw a row that the select did not (random() in a qeq).
    send(kNoMatchesFound);
  } else if (details) {
    copy(summary);
    send(view);
  } else {
    deliver(summary);
  }
}

// Two or more: the list of names, each a link to its summary in MXP.
void QueryCommandProcessor::answerItemList(const std::string& select,
                                           bool player_sql,
                                           const SqlParams& params, int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeItemListHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, itemSeparator(words.mxp));
  run(select, player_sql, params, [&](const RowView& row) {
    list.add([&] { writeItemEntry(&reply, row.value(0), words); });
  });
  list.finish(count);
  reply += '\n';
  deliver(reply);
}

}  // namespace didedudu
