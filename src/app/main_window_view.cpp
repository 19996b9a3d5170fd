// MainWindow as the commands see it: texts by meaning, GBK on the core's side.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/gbk_text.h"
#include "app/main_window.h"
#include "app/result_list.h"

namespace netdisk {
namespace {

// Maps each field to the object name of its widget. fieldWidget searches the window's children by
// that name on every call, so renaming a widget breaks only this table.
const char* objectNameOf(Field field) {
  switch (field) {
    case Field::Keyword:
      return "查找编辑框";
    case Field::Pages:
      return "编辑框1";
    case Field::Replacement:
      return "替换编辑框";
    case Field::Prefix:
      return "编辑框前缀";
    case Field::Suffix:
      return "编辑框后缀";
    case Field::InsertText:
      return "编辑框前后插入";
    case Field::Exclusion:
      return "编辑框排除";
    case Field::DeleteBuffer:
      return "编辑框删除";
    case Field::Status:
      return "标签提示";
    case Field::ResultCount:
      return "数量编辑框3";
    case Field::SuccessCount:
      return "编辑框成功数量";
    case Field::Welcome:
      return "标签_欢迎";
  }
  return "";
}

}  // namespace

QWidget* MainWindow::fieldWidget(Field field) const {
  // The names are UTF-8 literals, so they are converted with fromUtf8 before the lookup.
  return findChild<QWidget*>(QString::fromUtf8(objectNameOf(field)));
}

// Only line edits and labels carry text. A missing widget, or one of any other type, gives an
// empty Text.
Text MainWindow::text(Field field) const {
  QWidget* widget = fieldWidget(field);
  if (auto* box = qobject_cast<QLineEdit*>(widget)) return toGbk(box->text());
  if (auto* caption = qobject_cast<QLabel*>(widget)) return toGbk(caption->text());
  return {};
}

// Widgets other than line edits and labels are left unchanged.
void MainWindow::setText(Field field, std::string_view text) {
  QWidget* widget = fieldWidget(field);
  if (auto* box = qobject_cast<QLineEdit*>(widget)) {
    box->setText(fromGbk(text));
    // The cursor is moved back to 0 so a long text shows from its start.
    box->setCursorPosition(0);
  } else if (auto* caption = qobject_cast<QLabel*>(widget)) {
    caption->setText(fromGbk(text));
  }
}

// This is the raw index, which renameRequest reads as 0 for Before and anything else for After.
int MainWindow::insertPosition() const { return m_insertPosition->currentIndex(); }

int MainWindow::rowCount() const { return m_results->rows().rowCount(); }

void MainWindow::deleteAllRows() { m_results->rows().clear(); }

int MainWindow::appendRow() { return m_results->rows().appendRow(); }

// Cells are kept as Qt text, and each read or write converts between it and GBK.
void MainWindow::setCell(int row, int column, std::string_view text) {
  m_results->rows().setCell(row, column, fromGbk(text));
}

Text MainWindow::cell(int row, int column) const {
  return toGbk(m_results->rows().cell(row, column));
}

void MainWindow::scrollToRow(int row) { m_results->scrollToRow(row); }

}  // namespace netdisk
