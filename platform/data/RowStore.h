// Records kept in memory: one flat array of values, a fixed number of columns per row. Shared by
// the in-memory and the SQL data sets.
#pragma once

#include "platform/data/DBTypes.h"

#include <cassert>
#include <vector>

namespace platform {

class TRowStore {
public:
  // Drops every row and sets the number of columns.
  void Reset(int columns) {
    FColumns = columns;
    FCells.clear();
  }
  int ColumnCount() const { return FColumns; }
  int RowCount() const {
    return FColumns > 0 ? static_cast<int>(FCells.size() / static_cast<std::size_t>(FColumns)) : 0;
  }
  const TFieldValue& Value(int row, int column) const {
    assert(row >= 0 && row < RowCount() && column >= 0 && column < FColumns);
    return FCells[Offset(row) + static_cast<std::size_t>(column)];
  }
  // A new row at the end, all null; answers its first value.
  TFieldValue* AppendRow() {
    FCells.resize(FCells.size() + static_cast<std::size_t>(FColumns));
    return &FCells[FCells.size() - static_cast<std::size_t>(FColumns)];
  }
  void InsertRow(int row, std::vector<TFieldValue> values) {
    assert(static_cast<int>(values.size()) == FColumns && row >= 0 && row <= RowCount());
    FCells.insert(FCells.begin() + static_cast<std::ptrdiff_t>(Offset(row)),
                  std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  }
  void ReplaceRow(int row, std::vector<TFieldValue> values) {
    assert(static_cast<int>(values.size()) == FColumns && row >= 0 && row < RowCount());
    std::move(values.begin(), values.end(),
              FCells.begin() + static_cast<std::ptrdiff_t>(Offset(row)));
  }
  void DeleteRow(int row) {
    assert(row >= 0 && row < RowCount());
    const auto first = FCells.begin() + static_cast<std::ptrdiff_t>(Offset(row));
    FCells.erase(first, first + FColumns);
  }
  void Reserve(int rows) {
    FCells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(FColumns));
  }

private:
  std::size_t Offset(int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(FColumns);
  }

  int FColumns = 0;
  std::vector<TFieldValue> FCells;
};

} // namespace platform
