/*
 * Builds the qeq help reply and the column hint for database errors from one list, which
 * qeqColumns expands from the schema macro, so a column added there shows up in both. The query
 * processor tests isQeqHelp before it runs a tail as SQL, and passes the message of a failed
 * statement through withColumnList.
 */
#include "query/qeq_help.h"

#include "db/schema_columns.h"
#include "present/reply_markup.h"
#include "util/ascii_text.h"

namespace didedudu {
namespace {

// A column is a number when its declared type is one of the integer types.
constexpr bool isIntegerType(std::string_view type) {
  // Case-sensitive, anywhere in the type: "bigint" counts as a number, "INTEGER" as text.
  return type.find("int") != std::string_view::npos;
}

// The help's lines are wrapped before this many bytes.
constexpr size_t kLineWidth = 72;

constexpr std::string_view kExamples[] = {
    " where ac > 5 order by ac",
    " where kind = 'weapon' and dam > 10",
};

std::string columnNames() {
  std::string names;
  for (const QeqColumn& column : qeqColumns()) {
    if (!names.empty()) names += ", ";
    names += column.name;
  }
  return names;
}

}  // namespace

const std::vector<QeqColumn>& qeqColumns() {
#define DIDEDUDU_QEQ_COLUMN(id, name, type, ...) {name, isIntegerType(type)},
  // Built on the first call and kept; the names are views, so their text must outlive the list.
  static const std::vector<QeqColumn> kColumns = {
      DIDEDUDU_EQ_COLUMNS(DIDEDUDU_QEQ_COLUMN)};
#undef DIDEDUDU_QEQ_COLUMN
  return kColumns;
}

bool isQeqHelp(std::string_view tail) {
  while (!tail.empty() && isAsciiSpace(tail.front())) tail.remove_prefix(1);
  while (!tail.empty() && isAsciiSpace(tail.back())) tail.remove_suffix(1);
  return equalsIgnoreAsciiCase(tail, "help");
}

std::string qeqHelpReply(std::string_view qeq_word, bool mxp) {
  std::string reply;
  ReplyWriter out{&reply, mxp};
  out.data(qeq_word);
  out.text(
      " WHERE-CONDITION finds items by an SQL condition on the table eq "
      "(and may\nadd order by, limit). Its columns:\n");
  std::string line;
  for (const QeqColumn& column : qeqColumns()) {
    std::string entry =
        std::string(column.name) + (column.number ? " (number)" : " (text)");
    // The 2 is for ", ": a 60-byte line takes a 10-byte entry (72) but breaks before an 11-byte
    // one. The comma written at a break is not counted.
    if (!line.empty() && line.size() + 2 + entry.size() > kLineWidth) {
      out.data(line + ",");
      out.text("\n");
      line.clear();
    }
    line += line.empty() ? "  " + entry : ", " + entry;
  }
  out.data(line);
  out.text("\nExamples:\n");
  for (std::string_view example : kExamples) {
    // The example's leading blank is what lets matchQuery recognise the word before it.
    const std::string query = std::string(qeq_word) + std::string(example);
    out.text("  ");
    if (mxp)
      appendSendLink(&reply, {query}, "run this query", query,
                     LinkPrefix::kLineMode);
    else
      out.data(query);
    out.text("\n");
  }
  return reply;
}

std::string withColumnList(std::string_view message,
                           std::string_view qeq_word) {
  std::string text(message);
  // Searching back from position 0 tests the beginning of the message alone.
  if (message.rfind("no such column", 0) != 0) return text;
  return text + "; the columns of eq are " + columnNames() + " (" +
         std::string(qeq_word) + " help tells their kinds)";
}

}  // namespace didedudu
