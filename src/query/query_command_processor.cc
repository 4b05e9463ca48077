#include "query/query_command_processor.h"

#include "present/detailed_item_view.h"
#include "present/item_summary_line.h"
#include "present/reply_markup.h"
#include "present/separated_list.h"
#include "query/player_sql.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

constexpr std::string_view kSelectCountFromEq = "select count(*) from eq ";
constexpr std::string_view kSelectAllFromEq = "select * from eq ";
constexpr std::string_view kNameLikeOpen = "where name like '%";
constexpr std::string_view kLikeClose = "%'";

// The database's message may quote the player's SQL: written as data, it
// can bring no control byte or markup along.
std::string queryError(std::string_view message, bool mxp) {
  std::string reply(kQueryError);
  appendData(&reply, message, mxp);
  reply += '\n';
  return reply;
}

// The condition of item and details: a substring of the name.
std::string nameCondition(std::string_view tail) {
  std::string condition(kNameLikeOpen);
  condition += escapeArgument(tail);
  condition += kLikeClose;
  return condition;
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
    const std::string condition = nameCondition(tail);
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

int readIntColumn(const RowView& row) { return leadingInteger(row.value(0)); }

std::string QueryCommandProcessor::processLine(std::string_view input) {
  return processLine(input, settings_.mxp);
}

std::string QueryCommandProcessor::processLine(std::string_view input,
                                               bool mxp) {
  mxp_ = mxp;
  for (const CommandWord& word : kCommandWords) {
    const std::string& text = settings_.*word.setting;
    if (!beginsWithWord(input, text)) continue;
    std::string_view tail = input.substr(text.size() + 1);
    switch (word.command) {
      case Command::kPops:
        answerPops(tail);
        break;
      case Command::kLoads:
        answerLoads(tail);
        break;
      default:
        answerEqQuery(word.command, tail);
        break;
    }
    return std::string();
  }
  return std::string(input);
}

bool QueryCommandProcessor::countOrReport(const std::string& sql,
                                          bool player_sql, int* count) {
  *count = 0;
  std::string error;
  RowCallback read = [count](const RowView& row) {
    *count = readIntColumn(row);
  };
  bool ok = player_sql ? db_.executeReadOnly(sql, read, &error)
                       : db_.execute(sql, read, &error);
  if (!ok) send(queryError(error, mxp_));
  return ok;
}

void QueryCommandProcessor::select(const std::string& sql, bool player_sql,
                                   const RowCallback& callback) {
  if (player_sql) {
    db_.executeReadOnly(sql, callback, nullptr);
  } else {
    db_.execute(sql, callback, nullptr);
  }
}

std::string QueryCommandProcessor::namemapLookup(std::string_view wanted,
                                                 std::string_view key_column,
                                                 std::string_view key) {
  std::string found;
  const std::string sql = "select " + std::string(wanted) +
                          " from namemap where " + std::string(key_column) +
                          " = " + sqlQuote(key);
  db_.execute(
      sql, [&](const RowView& row) { found.assign(row.value(0)); }, nullptr);
  return found;
}

ReplyWords QueryCommandProcessor::words() const {
  ReplyWords words;
  words.mxp = mxp_;
  words.qeq = settings_.qeq_command;
  words.details = settings_.detail_command;
  words.pops = settings_.pops_command;
  words.loads = settings_.loads_command;
  return words;
}

void QueryCommandProcessor::copy(const std::string& reply) {
  // A plain reply holds no markup, and stripping it would cut data that
  // holds a '<' (a damage of "1D<4" would lose "<4 ...>").
  copyToClipboard(clipboard_, settings_.use_clipboard,
                  mxp_ ? stripMarkup(reply) : reply);
}

void QueryCommandProcessor::deliver(const std::string& reply,
                                    const std::string& clip) {
  copy(clip);
  send(reply);
}

void QueryCommandProcessor::answerEqQuery(Command command,
                                          std::string_view tail) {
  const bool qeq = command == Command::kQeq;
  const EqStatements statements = eqStatements(qeq, tail);
  int count = 0;
  if (!countOrReport(statements.count, qeq, &count)) return;
  if (count == 0) {
    send(kNoMatchesFound);
  } else if (count == 1) {
    answerOneItem(statements.rows, qeq, command == Command::kDetails);
  } else {
    answerItemList(statements.list, qeq, count);
  }
}

// The summary line; for details the detailed view, while the clipboard
// still gets the summary line.
void QueryCommandProcessor::answerOneItem(const std::string& select,
                                          bool player_sql, bool details) {
  const bool mxp = mxp_;
  std::string summary;
  this->select(select, player_sql, [&](const RowView& row) {
    // The link of the summary line names the item as the game shows it.
    const std::string long_name =
        mxp ? namemapLookup("longname", "shortname", row.value(0)) : "";
    SummaryStyle style;
    style.mxp = mxp;
    style.pops_word = settings_.pops_command;
    style.details_word = settings_.detail_command;
    style.long_name = long_name;
    writeItemSummaryLine(&summary, row, style);
  });
  if (!details) {
    deliver(summary);
    return;
  }
  copy(summary);
  std::string view;
  this->select(select, player_sql, [&](const RowView& row) {
    writeDetailedItemView(&view, row, mxp);
  });
  send(view);
}

// Two or more: the list of names, each a link to its summary in MXP.
void QueryCommandProcessor::answerItemList(const std::string& select,
                                           bool player_sql, int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeItemListHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, itemSeparator(words.mxp));
  this->select(select, player_sql, [&](const RowView& row) {
    list.add([&] { writeItemEntry(&reply, row.value(0), words); });
  });
  list.finish(count);
  reply += '\n';
  deliver(reply);
}

}  // namespace didedudu
