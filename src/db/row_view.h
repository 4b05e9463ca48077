// A borrowed view of one result row, as a row callback receives it.
#ifndef DIDEDUDU_DB_ROW_VIEW_H_
#define DIDEDUDU_DB_ROW_VIEW_H_

#include <string_view>

namespace didedudu {

// Wraps the values of one row. Does not own them: a RowView is valid only
// for the duration of the callback that made it. It carries no column
// names: a statement's names may be freed when SQLite compiles it again,
// and the renderers know the columns by position (db/eq_columns.h).
// An absent (NULL) value, or a column past the end of the row, reads as the
// empty text, so renderers never have to test for NULL themselves.
class RowView {
 public:
  RowView(int columns, const char* const* values)
      : columns_(columns), values_(values) {}

  int columns() const { return columns_; }

  std::string_view value(int column) const {
    if (column < 0 || column >= columns_ || values_ == nullptr ||
        values_[column] == nullptr)
      return {};
    return values_[column];
  }

 private:
  int columns_;
  const char* const* values_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_ROW_VIEW_H_
