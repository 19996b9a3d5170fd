/*
 * Implements MainView entirely in memory so tests can drive the commands and then inspect what
 * they wrote. Fields live in a map, the result list in a vector of three-column rows, and scrolls
 * are recorded in call order. Writes to a row or column out of range are dropped, and reads there
 * give empty text.
 */
#pragma once

#include <array>
#include <map>
#include <vector>

#include "ports/main_view.h"

namespace netdisk::testing {

/// A main window without a window: fields, the insert position and the result list in memory.
class FakeView : public MainView {
 public:
  using Row = std::array<Text, 3>;

  Text text(Field field) const override {
    auto it = m_fields.find(field);
    return it == m_fields.end() ? Text() : it->second;
  }
  void setText(Field field, std::string_view text) override { m_fields[field] = Text(text); }
  int insertPosition() const override { return m_insertPosition; }
  void setInsertPosition(int index) { m_insertPosition = index; }

  int rowCount() const override { return static_cast<int>(m_rows.size()); }
  void deleteAllRows() override { m_rows.clear(); }
  // Gives the new row's index, 0 on an empty list, for the caller's setCell calls.
  int appendRow() override {
    m_rows.push_back({});
    return rowCount() - 1;
  }
  void setCell(int row, int column, std::string_view text) override {
    if (row >= 0 && row < rowCount() && column >= 0 && column < 3) m_rows[row][column] = text;
  }
  Text cell(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column >= 3) return {};
    return m_rows[row][column];
  }
  void scrollToRow(int row) override {
    if (row >= 0 && row < rowCount()) scrolledTo.push_back(row);
  }

  const std::vector<Row>& rows() const { return m_rows; }

  /// Every row that scrollToRow really scrolled to, in order.
  std::vector<int> scrolledTo;

 private:
  std::map<Field, Text> m_fields;
  std::vector<Row> m_rows;
  int m_insertPosition = 0;
};

}  // namespace netdisk::testing
