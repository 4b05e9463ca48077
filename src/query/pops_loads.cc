// The pops and loads queries: which creatures carry an item, and what a
// creature carries, answered from the pops table.
#include <string>

#include "query/query_command_processor.h"

namespace didedudu {
namespace {

std::string popsCondition(std::string_view tail) {
  return "from pops where what like '%" + escapeArgument(tail) + "%'";
}

std::string loadsCondition(std::string_view tail) {
  return "from pops where who like '%" + escapeArgument(tail) + "%'";
}

void trimSeparator(std::string* reply) {
  dropTrailingChar(reply, ' ');
  dropTrailingChar(reply, ',');
}

}  // namespace

void QueryCommandProcessor::answerPops(std::string_view tail) {
  const std::string condition = popsCondition(tail);
  int count = 0;
  if (!countOrReport("select count(*) " + condition, false, &count)) return;
  if (count == 0) {
    send(kNoMatches);
    return;
  }
  const bool mxp = settings_.mxp;
  const std::string select = "select * " + condition;
  std::string reply;

  if (count == 1) {
    db_.execute(
        select,
        [&](const RowView& row) {
          std::string_view who = row.value(0), what = row.value(1);
          if (!mxp) {
            reply.append(who).append(" => ").append(what).append("\n");
            return;
          }
          reply += kLineModePrefix;
          reply += kBoldItalic;
          reply += "<color teal><send \"";
          data(&reply, settings_.loads_command);
          reply += ' ';
          data(&reply, who);
          reply += "\" \"also loads?\">";
          data(&reply, who);
          reply += "</send> </color><color maroon>=></color><color teal> ";
          data(&reply, what);
          reply += kEndColor;
          reply += kEndBoldItalic;
          reply += '\n';
        },
        nullptr);
    deliver(reply);
    return;
  }

  int items = 0;
  db_.execute(
      "SELECT count(what) FROM (SELECT DISTINCT what " + condition + ")",
      [&](const RowView& row) { items = readIntColumn(row); }, nullptr);

  if (items == 1) {
    // One item, several creatures: the creatures, then the item once.
    std::string item;
    if (mxp) {
      reply += kLineModePrefix;
      reply += kBoldItalic;
      reply += kTeal;
    }
    db_.execute(
        select,
        [&](const RowView& row) {
          std::string_view who = row.value(0);
          item.assign(row.value(1));
          if (mxp) {
            reply += "<send \"";
            data(&reply, settings_.loads_command);
            reply += ' ';
            data(&reply, who);
            reply += "\" \"also loads?\">";
            data(&reply, who);
            reply += "</send>, ";
          } else {
            reply.append(who).append(", ");
          }
        },
        nullptr);
    trimSeparator(&reply);
    if (mxp) {
      reply += "</color><color maroon> =></color><color teal> ";
      data(&reply, item);
      reply += kEndColor;
      reply += kEndBoldItalic;
    } else {
      reply += "=> ";
      reply += item;
    }
    reply += '\n';
    deliver(reply);
    return;
  }

  // Several items: one entry per row.
  if (mxp) {
    reply += kLineModePrefix;
    reply += kBoldItalic;
    reply += kMaroon;
    reply += std::to_string(count);
    reply += " matches:</color> ";
  } else {
    reply += std::to_string(count);
    reply += " matches: ";
  }
  db_.execute(
      select,
      [&](const RowView& row) {
        std::string_view what = row.value(1);
        if (mxp) {
          reply += "<color teal><send \"";
          data(&reply, settings_.pops_command);
          reply += ' ';
          data(&reply, what);
          reply += "\" \"who loads?\">";
          data(&reply, what);
          reply += "</send></color>, ";
        } else {
          reply.append(what).append(", ");
        }
      },
      nullptr);
  trimSeparator(&reply);
  if (mxp) reply += kEndBoldItalic;
  reply += '\n';
  deliver(reply);
}

void QueryCommandProcessor::answerLoads(std::string_view tail) {
  const std::string condition = loadsCondition(tail);
  int count = 0;
  if (!countOrReport(
          "SELECT count(who) FROM (SELECT DISTINCT who " + condition + ")",
          false, &count))
    return;
  if (count == 0) {
    send(kNoMatches);
    return;
  }
  const bool mxp = settings_.mxp;
  std::string reply;

  if (count != 1) {
    // Several creatures: each a link to what it loads.
    if (mxp) {
      reply += kLineModePrefix;
      reply += kBoldItalic;
      reply += kMaroon;
      reply += std::to_string(count);
      reply += " matches:</color> ";
    } else {
      reply += std::to_string(count);
      reply += " matches: ";
    }
    db_.execute(
        "select distinct who " + condition,
        [&](const RowView& row) {
          std::string_view who = row.value(0);
          if (mxp) {
            reply += "<color teal><send \"";
            data(&reply, settings_.loads_command);
            reply += ' ';
            data(&reply, who);
            reply += "\" \"who\">";
            data(&reply, who);
            reply += "</send></color>, ";
          } else {
            reply.append(who).append(", ");
          }
        },
        nullptr);
    trimSeparator(&reply);
    if (mxp) reply += kEndBoldItalic;
    reply += '\n';
    deliver(reply);
    return;
  }

  // One creature: its items, each linked to its database entry when the
  // item's name is known.
  std::string creature;
  std::string items;
  db_.execute(
      "select who,what " + condition,
      [&](const RowView& row) {
        creature.assign(row.value(0));
        std::string_view what = row.value(1);
        std::string name;
        db_.execute(
            "select shortname from namemap where longname = " + sqlQuote(what),
            [&](const RowView& r) { name.assign(r.value(0)); }, nullptr);
        if (mxp && !name.empty()) {
          items += kLineModePrefix;
          items += "<send \"";
          data(&items, settings_.qeq_command);
          items += " where name = '";
          data(&items, doubleApostrophes(name));
          items += "'\" \"item details\">";
          data(&items, what);
          items += "</send>, ";
        } else {
          data(&items, what);
          items += ", ";
        }
      },
      nullptr);
  trimSeparator(&items);
  if (mxp) {
    items += kEndColor;
    items += kEndBoldItalic;
  }
  items += '\n';

  if (mxp) {
    reply += kBoldItalic;
    reply += kTeal;
    data(&reply, creature);
    reply += "</color> <color maroon>=></color> <color teal>";
  } else {
    reply += creature;
    reply += " => ";
  }
  reply += items;
  // The clipboard gets the item list alone.
  copyToClipboard(clipboard_, settings_.use_clipboard, stripMarkup(items));
  send(reply);
}

}  // namespace didedudu
