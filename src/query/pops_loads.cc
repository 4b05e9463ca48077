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

// The search word is ?1.
std::string popsCondition() {
  return "from pops where " + containsWord("what");
}

std::string loadsCondition() {
  return "from pops where " + containsWord("who");
}

}  // namespace

void QueryCommandProcessor::answerPops(std::string_view tail) {
  const std::string word = searchWord(tail);
  const SqlParams params = {word};
  if (cannotMatch(SearchColumn::kPopsWhat, word)) {
    send(kNoMatches);
    return;
  }
  const std::string condition = popsCondition();
  int count = 0;
  if (!this->count("select count(*) " + condition, false, params, &count)) {
    reportFailure();
    return;
  }
  if (count == 0) {
    send(kNoMatches);
    return;
  }
  const std::string rows = "select * " + condition;
  if (count == 1) {
    std::string reply;
    run(rows, false, params, [&](const RowView& row) {
      writePopLine(&reply, row.value(0), row.value(1), words());
    });
    deliver(reply);
    return;
  }
  int items = 0;
  this->count(
      "SELECT count(what) FROM (SELECT DISTINCT what " + condition + ")", false,
      params, &items);
  if (items == 1) {
    answerLoaders(rows, params);
  } else {
    answerPopItems(rows, params, count);
  }
}

// One item, several creatures: the creatures, then the item once.
void QueryCommandProcessor::answerLoaders(const std::string& rows,
                                          const SqlParams& params) {
  const ReplyWords words = this->words();
  std::string reply;
  std::string item;
  openLoaderList(&reply, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  run(rows, false, params, [&](const RowView& row) {
    item.assign(row.value(1));
    list.add([&] { writeLoaderEntry(&reply, row.value(0), words); });
  });
  list.finish();
  closeLoaderList(&reply, item, words.mxp);
  deliver(reply);
}

// Several items: one entry per row, so an item that several creatures
// carry is listed once for each.
void QueryCommandProcessor::answerPopItems(const std::string& rows,
                                           const SqlParams& params, int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeMatchesHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  run(rows, false, params, [&](const RowView& row) {
    list.add([&] { writePopItemEntry(&reply, row.value(1), words); });
  });
  list.finish(count);
  closeMatchesList(&reply, words.mxp);
  deliver(reply);
}

void QueryCommandProcessor::answerLoads(std::string_view tail) {
  const std::string word = searchWord(tail);
  const SqlParams params = {word};
  if (cannotMatch(SearchColumn::kPopsWho, word)) {
    send(kNoMatches);
    return;
  }
  const std::string condition = loadsCondition();
  int count = 0;
  if (!this->count(
          "SELECT count(who) FROM (SELECT DISTINCT who " + condition + ")",
          false, params, &count)) {
    reportFailure();
  } else if (count == 0) {
    send(kNoMatches);
  } else if (count == 1) {
    answerCreatureItems(condition, params);
  } else {
    answerMobs(condition, params, count);
  }
}

// Several creatures: each a link to what it loads.
void QueryCommandProcessor::answerMobs(const std::string& condition,
                                       const SqlParams& params, int count) {
  const ReplyWords words = this->words();
  std::string reply;
  writeMatchesHeader(&reply, count, words.mxp);
  SeparatedList list(&reply, kEntrySeparator);
  run("select distinct who " + condition, false, params,
      [&](const RowView& row) {
        list.add([&] { writeMobEntry(&reply, row.value(0), words); });
      });
  list.finish(count);
  closeMatchesList(&reply, words.mxp);
  deliver(reply);
}

// One creature: its items, each linked to its database entry when the
// item's name is known. The clipboard gets the item list alone.
void QueryCommandProcessor::answerCreatureItems(const std::string& condition,
                                                const SqlParams& params) {
  const ReplyWords words = this->words();
  std::string creature;
  std::string items;
  SeparatedList list(&items, kEntrySeparator);
  run("select who,what " + condition, false, params, [&](const RowView& row) {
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
