// How the replies of the query commands are laid out, piece by piece and
// row by row. Fetching the rows is the processor's work
// (query_command_processor.cc, pops_loads.cc); the item summary line and
// the detailed view are written by the present floor.
#ifndef DIDEDUDU_QUERY_REPLY_LAYOUTS_H_
#define DIDEDUDU_QUERY_REPLY_LAYOUTS_H_

#include <string>
#include <string_view>

namespace didedudu {

// The mode and the command words that one reply is written with. The views
// are borrowed (from the settings) for the time it takes to write a reply.
struct ReplyWords {
  bool mxp = false;
  std::string_view qeq;
  std::string_view details;
  std::string_view pops;
  std::string_view loads;
};

// Every function below appends to *reply, touching nothing else (any
// thread, one reply at a time), and writes data (names, descriptions,
// creatures) through appendData: without control bytes, cut when long,
// escaped in MXP mode. A link whose command would hold a '|' is left out
// and its text written alone (appendSendLink).

// The item list of item, details and qeq: "N items: " and one entry per
// item, separated by itemSeparator (the list adds it).
void writeItemListHeader(std::string* reply, int count, bool mxp);
std::string_view itemSeparator(bool mxp);
// The item's name; in MXP mode a link that sends the qeq command for
// exactly that name.
void writeItemEntry(std::string* reply, std::string_view name,
                    const ReplyWords& words);

// The pops and loads lists: "N matches: " and entries separated by ", ".
void writeMatchesHeader(std::string* reply, int count, bool mxp);
inline constexpr std::string_view kEntrySeparator = ", ";
// Ends a pops or loads list and its line.
void closeMatchesList(std::string* reply, bool mxp);

// pops, one row: "who => what" and its line end.
void writePopLine(std::string* reply, std::string_view who,
                  std::string_view what, const ReplyWords& words);

// pops, one item carried by several creatures: the creatures, then the item.
void openLoaderList(std::string* reply, bool mxp);
void writeLoaderEntry(std::string* reply, std::string_view who,
                      const ReplyWords& words);
void closeLoaderList(std::string* reply, std::string_view item, bool mxp);

// pops, several items: one entry per row.
void writePopItemEntry(std::string* reply, std::string_view what,
                       const ReplyWords& words);

// loads, several creatures: one entry per creature.
void writeMobEntry(std::string* reply, std::string_view who,
                   const ReplyWords& words);

// loads, one creature: its items, each a link to its database entry when
// `name` (the item's name in eq) is known and the reply is MXP; then the
// whole reply, the creature followed by the closed item list.
void writeLoadedItemEntry(std::string* items, std::string_view what,
                          std::string_view name, const ReplyWords& words);
void closeLoadedItems(std::string* items, bool mxp);
void writeCreatureItems(std::string* reply, std::string_view creature,
                        std::string_view items, bool mxp);

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_REPLY_LAYOUTS_H_
