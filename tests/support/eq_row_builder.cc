/*
 * Keeps one row as optional strings, edits it column by column and lends it out as a RowView of C
 * string pointers. The view points into the builder's own text, so the edits come first and view
 * last.
 */
#include "support/eq_row_builder.h"

namespace didedudu {
namespace {

bool isTextColumn(int column) {
  switch (column) {
    case kEqName:
    case kEqDamage:
    case kEqKind:
    case kEqWear:
    case kEqAffects:
    case kEqSpells:
    case kEqAntialignment:
    case kEqFlags:
    case kEqAnticlass:
      return true;
    default:
      return false;
  }
}

}  // namespace

EqRowBuilder::EqRowBuilder() {
  for (int column = 0; column < kEqColumnCount; ++column) {
    if (column == kEqAffects) {
      values_.emplace_back("NONE");
    } else {
      values_.emplace_back(isTextColumn(column) ? "" : "0");
    }
  }
}

EqRowBuilder::EqRowBuilder(const std::vector<EqOverride>& overrides)
    : EqRowBuilder() {
  apply(overrides);
}

EqRowBuilder& EqRowBuilder::set(EqColumn column, std::string_view value) {
  // A column that truncate has removed makes at throw std::out_of_range.
  values_.at(column) = std::string(value);
  return *this;
}

EqRowBuilder& EqRowBuilder::setNull(EqColumn column) {
  values_.at(column).reset();
  return *this;
}

EqRowBuilder& EqRowBuilder::apply(const std::vector<EqOverride>& overrides) {
  for (const EqOverride& o : overrides) {
    if (o.value == nullptr) {
      setNull(o.column);
    } else {
      set(o.column, o.value);
    }
  }
  return *this;
}

EqRowBuilder& EqRowBuilder::truncate(int columns) {
  // Without this check, resize would lengthen the row with NULL columns.
  if (columns < static_cast<int>(values_.size())) {
    values_.resize(columns);
  }
  return *this;
}

RowView EqRowBuilder::view() {
  // Edits can move the text, so the pointers are taken anew on each call. NULL becomes a null
  // pointer, empty text a pointer to "".
  value_pointers_.clear();
  for (const auto& value : values_)
    value_pointers_.push_back(value ? value->c_str() : nullptr);
  return RowView(static_cast<int>(values_.size()),
                 values_.empty() ? nullptr : value_pointers_.data());
}

}  // namespace didedudu
