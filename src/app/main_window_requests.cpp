// What the window's inputs ask for, captured when a button is clicked: the requests the commands
// run with.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "app/filter_bar.h"
#include "app/folder_field.h"
#include "app/gbk_text.h"
#include "app/main_window.h"
#include "app/result_list.h"
#include "app/result_model.h"
#include "app/rules_panel.h"
#include "session/app_state.h"

namespace netdisk {

// Only Replace and Insert read the keyword, but it is converted to GBK once up front. Each case
// fills the function's own part, and the shared fields are set after the switch for all four.
RenameRequest MainWindow::renameRequest(Function function) const {
  const Text keyword = toGbk(m_keyword->text());
  RenameRequest request;
  switch (function) {
    case Function::Replace:
      request = replaceRequest(keyword, toGbk(m_replacement->text()));
      break;
    case Function::Affix:
      request = affixRequest(toGbk(m_prefix->text()), toGbk(m_suffix->text()));
      break;
    case Function::Insert:
      // Index 0 of the position box means Before; any other index means After.
      request = insertRequest(
          keyword, toGbk(m_insertText->text()), toGbk(m_exclusion->text()),
          m_insertPosition->currentIndex() == 0 ? InsertPosition::Before : InsertPosition::After);
      break;
    case Function::Rules:
      request.rules = m_rules->rules();
      break;
  }
  request.filter = filter();
  // The counter order is the rows as the list shows them, sorted and filtered, followed by the
  // rows the filter hides. That way a numbering follows what the user sees.
  request.counterOrder = m_results->shownOrder();
  request.order = NameOrder::Shown;
  request.perTask = m_perTask->value();
  return request;
}

DeleteRequest MainWindow::deleteRequest() const {
  return {m_includeFolders->isChecked(), filter()};
}

DupesRequest MainWindow::dupesRequest() const {
  static constexpr KeepRule kRules[] = {KeepRule::Oldest, KeepRule::Newest, KeepRule::ShortestPath,
                                        KeepRule::LongestPath, KeepRule::First};
  DupesRequest request;
  // Index 1 groups by MD5 and name; any other index groups by MD5 alone.
  request.by = m_dupesBy->currentIndex() == 1 ? DupesKey::Md5Name : DupesKey::Md5;
  // The clamp keeps an out-of-range index, such as -1 with no selection, inside the table: -1
  // picks Oldest and 7 picks First.
  request.keep = kRules[std::clamp(m_keepRule->currentIndex(), 0, 4)];
  request.filter = filter();
  // These are the rows the user chose to keep through keepCurrentRow.
  request.keepRows = m_keepRows;
  return request;
}

void MainWindow::keepCurrentRow() {
  const QVariant row = m_results->currentIndex().data(ResultModel::ListIndexRole);
  // Nothing is kept without a current row or while the model reports a batch.
  if (!row.isValid() || m_model->batch()) return;
  const std::size_t index = row.toULongLong();
  // One choice a group: a newer one replaces the one before in the same group.
  const Plan plan = planDupes(m_state.listing, dupesRequest());
  // A row outside the plan, or one in no group, is ignored.
  if (index >= plan.rows.size() || plan.rows[index].group == kNoRow) return;
  std::erase_if(m_keepRows, [&](std::size_t kept) {
    // Kept indexes beyond the plan stay in the list untouched.
    return kept < plan.rows.size() && plan.rows[kept].group == plan.rows[index].group;
  });
  m_keepRows.push_back(index);
  schedulePreview();
}

PlaceRequest MainWindow::placeRequest(Operation operation) const {
  PlaceRequest request;
  request.operation = operation;
  request.naming = renameRequest(Function::Rules);
  // Unticked, the rules are dropped so the placed items keep their names.
  if (!m_placeNamed->isChecked()) request.naming.rules.clear();
  // Index 1 numbers a clashing name; any other index skips it.
  request.naming.onClash = m_onClash->currentIndex() == 1 ? OnClash::Number : OnClash::Skip;
  request.dest = m_dest->folder();
  return request;
}

}  // namespace netdisk
