// Player SQL that grows as it is compiled, for the tests and the benchmark
// of hostile qeq tails. Each is a condition as a player writes it after the
// qeq word.
#ifndef DIDEDUDU_TESTS_SUPPORT_COMPILE_BLOWUPS_H_
#define DIDEDUDU_TESTS_SUPPORT_COMPILE_BLOWUPS_H_

#include <string>

namespace didedudu::testing {

// "(select x||x||x as x from (... (select 'a' as x)))", `levels` deep:
// flattening copies each level's expression into the next, 3^levels in all.
inline std::string nestedSubqueriesCondition(int levels) {
  std::string inner = "(select 'a' as x)";
  for (int i = 0; i < levels; ++i)
    inner = "(select x||x||x as x from " + inner + ")";
  return "where (select count(*) from " + inner + " where length(x) > 0)";
}

// `levels` common table expressions, each using the one before three
// times; every use copies it, 3^levels copies in all.
inline std::string cteChainCondition(int levels) {
  std::string sql = "where (with a0(x) as (select 1)";
  for (int i = 0; i < levels; ++i) {
    const std::string prev = "a" + std::to_string(i);
    sql += ", a" + std::to_string(i + 1) + "(x) as (select 1 from " + prev +
           ", " + prev + " b, " + prev + " c)";
  }
  return sql + " select count(*) from a" + std::to_string(levels) + ")";
}

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_COMPILE_BLOWUPS_H_
