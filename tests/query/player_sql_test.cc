/*
 * Table tests of playerSubquery, which puts a player's SQL tail after "select * from eq" and
 * closes both in parentheses, or returns nothing when the tail would end the subquery early, start
 * another statement or leave a quote open.
 */
#include "query/player_sql.h"

#include <gtest/gtest.h>

namespace didedudu {
namespace {

// The line feed before the closing parenthesis matters: after "where 1 -- )" the comment would
// otherwise swallow it. An open block comment is closed first for the same reason.
TEST(PlayerSubqueryTest, WrapsTailsThatStayInside) {
  const struct {
    const char* name;
    const char* tail;
    const char* subquery;
  } cases[] = {
      {"empty", "", "(select * from eq \n)"},
      {"condition", "where ac > 5", "(select * from eq where ac > 5\n)"},
      {"line comment ends at the line break", "where 1 -- )",
       "(select * from eq where 1 -- )\n)"},
      {"open block comment closed", "where 1 /* (",
       "(select * from eq where 1 /* (*/\n)"},
      {"closed block comment", "/* ) */ where 1",
       "(select * from eq /* ) */ where 1\n)"},
      {"parentheses in strings and names", "where ')' = \"(\" or [)] or `)`",
       "(select * from eq where ')' = \"(\" or [)] or `)`\n)"},
      {"doubled quotes", "where name = 'a'')'",
       "(select * from eq where name = 'a'')'\n)"},
      {"own parentheses", "where (ac > (1))",
       "(select * from eq where (ac > (1))\n)"},
      {"closing separators dropped", "where 1 ;; -- x\n /* y */ ;",
       "(select * from eq where 1 \n)"},
      {"separator inside a string", "where name = ';'",
       "(select * from eq where name = ';'\n)"},
      {"line ends", "where 1\r\n", "(select * from eq where 1\r\n\n)"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> subquery = playerSubquery(c.tail);
    // Stops here on a refusal, since the next line dereferences the optional.
    ASSERT_TRUE(subquery.has_value()) << c.name;
    EXPECT_EQ(*subquery, c.subquery) << c.name;
  }
}

// Balanced parentheses are not enough: the first case has one of each, but its ")" comes first and
// would close the subquery. After a separator only blanks, comments and more separators may
// follow, so even a lone string is refused.
TEST(PlayerSubqueryTest, RefusesTailsThatWouldBreakOut) {
  const struct {
    const char* name;
    const char* tail;
  } cases[] = {
      {"closes the subquery", "limit 1) union select 1 from (select 1"},
      {"closes after a line comment", "where 1 -- x\n)"},
      {"closes after a block comment", "where 1 /* x */ )"},
      {"further statement", "; drop table eq"},
      {"further statement after comments", "where 1; /* x */ select 1"},
      {"further statement in a string", "where 1; 'x'"},
      {"open string", "where name = 'x"},
      {"open quoted name", "where \"x"},
      {"open bracketed name", "where [x"},
      {"open backquoted name", "where `x"},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(playerSubquery(c.tail).has_value()) << c.name;
}

}  // namespace
}  // namespace didedudu
