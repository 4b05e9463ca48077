// The identify-style detailed view of an item, answered for the details
// command when the item query matched exactly one item.
#ifndef DIDEDUDU_PRESENT_DETAILED_ITEM_VIEW_H_
#define DIDEDUDU_PRESENT_DETAILED_ITEM_VIEW_H_

#include <string>

#include "db/row_view.h"

namespace didedudu {

// Appends the detailed view of an `eq` row to *reply: a block of lines that
// starts without a line break of its own and ends in "\n" only when the
// row's `anticlass` is not empty. Carries no MXP markup in either mode. Its
// data goes in through appendData: without control bytes and cut when long
// in both modes, and with `mxp` escaped, so that an MXP client shows it as
// written instead of reading tags in it. Reads no setting and touches
// no database. Reads the row by the column positions of db/eq_columns.h and
// ignores the column names. Absent values, and columns past the end of a
// short row, read as empty texts; nothing here can fail.
void writeDetailedItemView(std::string* reply, const RowView& row,
                           bool mxp = false);

}  // namespace didedudu

#endif  // DIDEDUDU_PRESENT_DETAILED_ITEM_VIEW_H_
