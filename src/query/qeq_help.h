// What qeq tells a player about itself: `qeq help` (the columns of the
// table eq with their kinds, and two examples), and the list of columns
// added to an error that names a column eq does not have. The columns come
// from the schema the database is built from. Pure functions: any thread.
#ifndef DIDEDUDU_QUERY_QEQ_HELP_H_
#define DIDEDUDU_QUERY_QEQ_HELP_H_

#include <string>
#include <string_view>
#include <vector>

namespace didedudu {

// One column of eq as the help tells it.
struct QeqColumn {
  std::string_view name;
  bool number;  // a whole number; otherwise text
};

// Every column of eq, in the table's order.
const std::vector<QeqColumn>& qeqColumns();

// Whether the text after the qeq word asks for help: "help" alone, in any
// letter case, blanks and the line end around it allowed. (As SQL it would
// name "help" as an alias of eq and list every item.)
bool isQeqHelp(std::string_view tail);

// The answer to `qeq help`, ending in a line feed: what qeq does, each
// column with "number" or "text", and two examples written with
// `qeq_word`. With `mxp` the text is escaped and each example is a link
// that runs it.
std::string qeqHelpReply(std::string_view qeq_word, bool mxp);

// For a database message that names a missing column ("no such column:
// type"): the message with the columns of eq added; any other message as
// it is.
std::string withColumnList(std::string_view message, std::string_view qeq_word);

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_QEQ_HELP_H_
