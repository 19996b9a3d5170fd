/*
 * Keeps MainView's fields and three-column rows in memory. Writes to rows or columns out of range
 * are ignored, and reads of them give empty Text.
 */
#include "cli/console_view.h"

namespace netdisk::cli {

Text ConsoleView::text(Field field) const {
  auto it = m_fields.find(field);
  // An unset field reads as empty Text.
  return it == m_fields.end() ? Text() : it->second;
}

void ConsoleView::setText(Field field, std::string_view text) { m_fields[field] = Text(text); }

// Returns the new row's index, which is rowCount() - 1 after the push.
int ConsoleView::appendRow() {
  m_rows.push_back({});
  return rowCount() - 1;
}

void ConsoleView::setCell(int row, int column, std::string_view text) {
  if (row >= 0 && row < rowCount() && column >= 0 && column < 3) m_rows[row][column] = text;
}

Text ConsoleView::cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= 3) return {};
  return m_rows[row][column];
}

}  // namespace netdisk::cli
