// The one-line summary of an item: its name, its statistics in compact
// notation, and who may use it. Written for the item query when it matched
// exactly one item.
#ifndef DIDEDUDU_PRESENT_ITEM_SUMMARY_LINE_H_
#define DIDEDUDU_PRESENT_ITEM_SUMMARY_LINE_H_

#include <string>
#include <string_view>

#include "db/row_view.h"

namespace didedudu {

// How the summary line is dressed. The views are borrowed and need only
// outlive the call to writeItemSummaryLine.
struct SummaryStyle {
  // MXP markup (colours, bold italics, the name as a menu link) or plain.
  bool mxp = false;
  // The current pops and details command words, used in the name's link.
  std::string_view pops_word = "pops";
  std::string_view details_word = "details";
  // The item's long name from namemap (the caller runs the lookup in MXP mode
  // only); empty when none was found or the lookup failed. With an empty long
  // name the item name is written bare, without a link.
  std::string_view long_name;
};

// Appends the one-line summary of an `eq` row (ending in "\n") to *reply.
// Reads the row by the column positions of db/eq_columns.h and takes the
// statistic labels from the declared column names (db/schema.h). Absent values,
// and columns past the end of a short row, read as empty texts; nothing here
// can fail. Every data value goes in through appendData (no control bytes, cut
// when long, escaped in MXP mode), so that no item text can open a tag or end
// the link early; a name whose link would carry a '|' in a command stands bare,
// without the link. May remove trailing blanks and commas that this call itself
// wrote, never anything that *reply held before.
void writeItemSummaryLine(std::string* reply, const RowView& row,
                          const SummaryStyle& style);

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_ITEM_SUMMARY_LINE_H_
