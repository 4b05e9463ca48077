// Builds one `eq` result row, as a row callback would receive it, for tests
// of the item renderers.
#ifndef DIDEDUDU_TESTS_SUPPORT_EQ_ROW_BUILDER_H_
#define DIDEDUDU_TESTS_SUPPORT_EQ_ROW_BUILDER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/eq_columns.h"
#include "db/row_view.h"

namespace didedudu {

// One column override of a test case; a null `value` stands for SQL NULL.
struct EqOverride {
  EqColumn column;
  const char* value;
};

// A 38-column `eq` row with neutral defaults:
// "0" for every number, "NONE" for `affects`, "" for every other text
// (`name`, `damage`, `kind`, `wear`, `spells`, `antialignment`, `flags`,
// `anticlass`).
class EqRowBuilder {
 public:
  EqRowBuilder();
  explicit EqRowBuilder(const std::vector<EqOverride>& overrides);

  EqRowBuilder& set(EqColumn column, std::string_view value);
  EqRowBuilder& setNull(EqColumn column);
  EqRowBuilder& apply(const std::vector<EqOverride>& overrides);
  // Keeps only the first `columns` columns, as a short row would have.
  EqRowBuilder& truncate(int columns);

  // A view of the row as it stands. Valid until the builder changes or dies.
  RowView view();

 private:
  std::vector<std::optional<std::string>> values_;
  std::vector<const char*> value_pointers_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TESTS_SUPPORT_EQ_ROW_BUILDER_H_
