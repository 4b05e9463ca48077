#include "query/query_command_processor.h"

#include <climits>

#include "present/detailed_item_view.h"
#include "present/item_summary_line.h"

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

}  // namespace

std::string doubleApostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

std::string sqlQuote(std::string_view text) {
  return "'" + doubleApostrophes(text) + "'";
}

std::string escapeArgument(std::string_view tail) {
  std::string out;
  out.reserve(tail.size());
  for (char c : tail) {
    if (c == '\r' || c == '\n') continue;
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

int readIntColumn(const RowView& row) {
  std::string_view text = row.value(0);
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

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

void QueryCommandProcessor::deliver(const std::string& reply) {
  copyToClipboard(clipboard_, settings_.use_clipboard, stripMarkup(reply));
  send(reply);
}

void QueryCommandProcessor::answerEqQuery(Command command,
                                          std::string_view tail) {
  const bool qeq = command == Command::kQeq;
  std::string condition;
  if (qeq) {
    condition.assign(tail);  // the player's own SQL, run only if it just reads
  } else {
    condition.assign(kNameLikeOpen);
    condition += escapeArgument(tail);
    condition += kLikeClose;
  }

  int count = 0;
  if (!countOrReport(std::string(kSelectCountFromEq) + condition, qeq, &count))
    return;
  if (count == 0) {
    send(kNoMatchesFound);
    return;
  }

  const std::string select = std::string(kSelectAllFromEq) + condition;
  auto run = [&](const RowCallback& callback) {
    if (qeq) {
      db_.executeReadOnly(select, callback, nullptr);
    } else {
      db_.execute(select, callback, nullptr);
    }
  };
  const bool mxp = settings_.mxp;
  std::string reply;

  if (count == 1) {
    run([&](const RowView& row) {
      std::string long_name;
      if (mxp) {
        // The link of the summary line names the item as the game shows it.
        std::string lookup = "select longname from namemap where shortname = " +
                             sqlQuote(row.value(0));
        db_.execute(
            lookup, [&](const RowView& r) { long_name.assign(r.value(0)); },
            nullptr);
      }
      SummaryStyle style;
      style.mxp = mxp;
      style.pops_word = settings_.pops_command;
      style.details_word = settings_.detail_command;
      style.long_name = long_name;
      writeItemSummaryLine(&reply, row, style);
    });
    copyToClipboard(clipboard_, settings_.use_clipboard, stripMarkup(reply));
    if (command == Command::kDetails) {
      reply.clear();
      run([&](const RowView& row) { writeDetailedItemView(&reply, row); });
    }
    send(reply);
    return;
  }

  // Two or more: the list of names, each a link to its summary in MXP.
  const std::string_view separator = mxp ? "<color aqua>,</color> " : ", ";
  reply += mxp ? std::string(kLineModePrefix) + std::string(kMaroon) +
                     std::string(kBoldItalic)
               : std::string();
  reply += std::to_string(count);
  reply += mxp ? " items:" : " items: ";
  if (mxp) {
    reply += kEndBoldItalic;
    reply += kEndColor;
    reply += ' ';
  }
  run([&](const RowView& row) {
    std::string_view name = row.value(0);
    if (mxp) {
      reply += kBoldItalic;
      reply += kTeal;
      reply += "<send \"";
      data(&reply, settings_.qeq_command);
      reply += " where name ='";
      data(&reply, doubleApostrophes(name));
      reply += "'\" \"item details\">";
      data(&reply, name);
      reply += "</send>";
      reply += kEndColor;
      reply += kEndBoldItalic;
    } else {
      reply += name;
    }
    reply += separator;
  });
  size_t cut = reply.rfind(separator);
  if (cut != std::string::npos) reply.erase(cut);
  reply += '\n';
  deliver(reply);
}

}  // namespace didedudu
