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

std::string queryError(std::string_view message) {
  std::string reply(kQueryError);
  reply += message;
  reply += '\n';
  return reply;
}

// Counts the rows that the qeq statement yields, whatever its tail does
// (limits, offsets, grouping, unions). A tail that would break out of the
// subquery is counted as written instead: it is then no single valid
// statement, and the read-only guard refuses it with the database's own
// message.
std::string qeqCount(std::string_view tail) {
  const std::optional<std::string> subquery = playerSubquery(tail);
  if (!subquery) return std::string(kSelectCountFromEq) + std::string(tail);
  return "select count(*) from " + *subquery;
}

// The condition of item and details: a substring of the name.
std::string nameCondition(std::string_view tail) {
  std::string condition(kNameLikeOpen);
  condition += escapeArgument(tail);
  condition += kLikeClose;
  return condition;
}

}  // namespace

int readIntColumn(const RowView& row) { return leadingInteger(row.value(0)); }

std::string QueryCommandProcessor::processLine(std::string_view input) {
  struct Word {
    Command command;
    const std::string ProxySettings::*setting;
  };
  // The order decides when two words are set to the same text.
  static constexpr Word kWords[] = {
      {Command::kQeq, &ProxySettings::qeq_command},
      {Command::kItem, &ProxySettings::item_command},
      {Command::kDetails, &ProxySettings::detail_command},
      {Command::kPops, &ProxySettings::pops_command},
      {Command::kLoads, &ProxySettings::loads_command},
  };
  for (const Word& word : kWords) {
    const std::string& text = settings_.*word.setting;
    if (input.size() < text.size() + 1 ||
        input.compare(0, text.size(), text) != 0 || input[text.size()] != ' ')
      continue;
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
  if (!ok) send(queryError(error));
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
  words.mxp = settings_.mxp;
  words.qeq = settings_.qeq_command;
  words.details = settings_.detail_command;
  words.pops = settings_.pops_command;
  words.loads = settings_.loads_command;
  return words;
}

void QueryCommandProcessor::deliver(const std::string& reply,
                                    const std::string& clip) {
  copyToClipboard(clipboard_, settings_.use_clipboard, stripMarkup(clip));
  send(reply);
}

void QueryCommandProcessor::answerEqQuery(Command command,
                                          std::string_view tail) {
  const bool qeq = command == Command::kQeq;
  // The player's own SQL for qeq, run only if it just reads.
  const std::string condition = qeq ? std::string(tail) : nameCondition(tail);
  const std::string count_sql =
      qeq ? qeqCount(tail) : std::string(kSelectCountFromEq) + condition;
  int count = 0;
  if (!countOrReport(count_sql, qeq, &count)) return;
  const std::string select = std::string(kSelectAllFromEq) + condition;
  if (count == 0) {
    send(kNoMatchesFound);
  } else if (count == 1) {
    answerOneItem(select, qeq, command == Command::kDetails);
  } else {
    answerItemList(select, qeq, count);
  }
}

// The summary line; for details the detailed view, while the clipboard
// still gets the summary line.
void QueryCommandProcessor::answerOneItem(const std::string& select,
                                          bool player_sql, bool details) {
  const bool mxp = settings_.mxp;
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
  copyToClipboard(clipboard_, settings_.use_clipboard, stripMarkup(summary));
  std::string view;
  this->select(select, player_sql,
               [&](const RowView& row) { writeDetailedItemView(&view, row); });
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
  list.finish();
  reply += '\n';
  deliver(reply);
}

}  // namespace didedudu
