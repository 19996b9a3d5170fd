/*
 * Turns the recorded runs into a six-column, read-only table for the history view. setRuns swaps
 * the whole vector inside a model reset, so attached views drop their rows and read them again.
 * run() is the one bounds-checked way from a row to a run, and data() calls it first, so an index
 * past the end gives an empty value. The run and state cells are worked out against the whole list
 * of runs, because a run's description and whether it was undone depend on the other runs held.
 */
#include "app/history_model.h"

#include <algorithm>

#include "app/gbk_text.h"
#include "batch/run_actions.h"
#include "batch/run_texts.h"
#include "listing/row_texts.h"
#include "run/batch.h"

namespace netdisk {

namespace {

// The run's counts as the main window says them: every row in one of them, adding up to all.
QString resultText(const RecordedRun& run) {
  return fromGbk(countsText(countsOf(run.totals(), run.rows.size())));
}

}  // namespace

void HistoryModel::setRuns(std::vector<RecordedRun> runs) {
  beginResetModel();
  m_runs = std::move(runs);
  endResetModel();
}

const RecordedRun* HistoryModel::run(int row) const {
  return row >= 0 && row < static_cast<int>(m_runs.size()) ? &m_runs[static_cast<size_t>(row)]
                                                           : nullptr;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  const RecordedRun* shown = run(index.row());
  // Display and tooltip get the same text, so a cell cut short by its column can be read whole on
  // hover; every other role gets an empty value.
  if (!shown || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  switch (index.column()) {
    case TimeColumn:
      return QString::fromStdString(localTimeText(shown->header.started));
    case RunColumn:
      return QString::fromStdString(describeRunIn(*shown, m_runs));
    case RowsColumn:
      return QString::fromStdString(groupedNumber(shown->rows.size()));
    case ResultColumn:
      return resultText(*shown);
    case StateColumn: {
      QString state = fromGbk(runStateText(shown->state()));
      // A record with unreadable lines is still listed, with the count of those lines added to its
      // state.
      if (shown->damagedLines > 0)
        state += QStringLiteral("（记录有 %1 行无法读取）").arg(shown->damagedLines);
      // Whether this run was undone depends on the other runs, so the check is made against
      // m_runs, not this run alone.
      return actionsFor(*shown, m_runs).undoneBy.empty() ? state
                                                         : state + QStringLiteral("，已撤销");
    }
    case AccountColumn:
      // With no host recorded the cell is the account alone; otherwise the host follows it in
      // full-width brackets.
      return shown->header.host.empty() ? fromGbk(shown->header.account)
                                        : QStringLiteral("%1（%2）")
                                              .arg(fromGbk(shown->header.account),
                                                   QString::fromStdString(shown->header.host));
    default:
      return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const titles[ColumnCount] = {"时间", "操作", "文件数", "结果", "状态", "账号"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount)
    return {};
  return QString::fromUtf8(titles[section]);
}

}  // namespace netdisk
