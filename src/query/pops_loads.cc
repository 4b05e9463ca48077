// The pops and loads queries: which creatures carry an item, and what a
// creature carries, answered from the pops table. Each answer counts first,
// then fetches the rows of the shape that the count calls for; the layouts
// are in reply_layouts.cc.
#include <string>

#include "present/reply_markup.h"
#include "present/separated_list.h"
#include "query/query_command_processor.h"

namespace didedudu {
namespace {

std::string popsCondition(std::string_view tail) {
  return "from pops where what like '%" + escapeArgument(tail) + "%'";
}

std::string loadsCondition(std::string_view tail) {
  return "from pops where who like '%" + escapeArgument(tail) + "%'";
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
  const std::string rows = "select * " + condition;
  if (count == 1) {
    std::string reply;
    select(rows, false, [&](const RowView& row) {
      writePopLine(&reply, row.value(0), row.value(1), words());
    });
    deliver(reply);
    return;
  }
  int items = 0;
  select("SELECT count(what) FROM (SELECT DISTINCT what " + condition + ")",
         false, [&](const RowView& row) { items = readIntColumn(row); });
  if (items == 1) {
    answerLoaders(rows);
  } else {
    answerPopItems(rows, count);
  }
}

// One item, several creatures: the creatures, then the item once.
void QueryCommandProcessor::answerLoaders(const std::string& rows) {
  const ReplyWords words = this->words();
  std::string reply;
  std::string item;
  openLoaderList(&reply, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  select(rows, false, [&](const RowView& row) {
    item.assign(row.value(1));
    list.add([&] { writeLoaderEntry(&reply, row.value(0), words); });
  });
  list.finish();
  closeLoaderList(&reply, item, words.mxp);
  deliver(reply);
}

// Several items: one entry per row, so an item that several creatures
// carry is listed once for each.
void QueryCommandProcessor::answerPopItems(const std::string& rows, int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeMatchesHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  select(rows, false, [&](const RowView& row) {
    list.add([&] { writePopItemEntry(&reply, row.value(1), words); });
  });
  list.finish(count);
  closeMatchesList(&reply, words.mxp);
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
  } else if (count == 1) {
    answerCreatureItems(condition);
  } else {
    answerMobs(condition, count);
  }
}

// Several creatures: each a link to what it loads.
void QueryCommandProcessor::answerMobs(const std::string& condition,
                                       int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeMatchesHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  select("select distinct who " + condition, false, [&](const RowView& row) {
    list.add([&] { writeMobEntry(&reply, row.value(0), words); });
  });
  list.finish(count);
  closeMatchesList(&reply, words.mxp);
  deliver(reply);
}

// One creature: its items, each linked to its database entry when the
// item's name is known. The clipboard gets the item list alone.
void QueryCommandProcessor::answerCreatureItems(const std::string& condition) {
  const ReplyWords words = this->words();
  std::string creature;
  std::string items;
  SeparatedList list(&items, kEntrySeparator);
  select("select who,what " + condition, false, [&](const RowView& row) {
    creature.assign(row.value(0));
    list.add([&] {
      const std::string_view what = row.value(1);
      const std::string name = namemapLookup("shortname", "longname", what);
      writeLoadedItemEntry(&items, what, name, words);
    });
  });
  list.finish();
  closeLoadedItems(&items, words.mxp);
  std::string reply;
  writeCreatureItems(&reply, creature, items, words.mxp);
  deliver(reply, items);
}

}  // namespace didedudu
