#pragma once

#include <array>
#include <map>
#include <vector>

#include "ports/main_view.h"

namespace netdisk::cli {

/// The main window's controls kept in memory for the terminal; it prints nothing itself; the
/// subcommands print what they report.
class ConsoleView : public MainView {
 public:
  using Row = std::array<Text, 3>;

  Text text(Field field) const override;
  void setText(Field field, std::string_view text) override;
  int insertPosition() const override { return m_insertPosition; }
  /// 0 before, 1 after, -1 none.
  void setInsertPosition(int index) { m_insertPosition = index; }

  int rowCount() const override { return static_cast<int>(m_rows.size()); }
  void deleteAllRows() override { m_rows.clear(); }
  int appendRow() override;
  void setCell(int row, int column, std::string_view text) override;
  Text cell(int row, int column) const override;
  void scrollToRow(int) override {}

  const std::vector<Row>& rows() const { return m_rows; }

 private:
  std::map<Field, Text> m_fields;
  std::vector<Row> m_rows;
  int m_insertPosition = 0;
};

}  // namespace netdisk::cli
