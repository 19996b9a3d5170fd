/*
 * Presents either the search's listing with an optional preview plan, or a whole batch, as a
 * nine-column table for Qt views. Each cell is built on demand from a RowView rather than from
 * stored copies. data() takes the batch's listing, plan and per-row outcomes when a batch is held,
 * else the search listing with m_plan, and maps Qt's and the model's own roles onto texts,
 * colours, ticks, icons and sort keys. showSearchRows and showBatch switch source, while
 * rowsAppended and rowsChanged report growth and edits of the search listing in place. Ticks write
 * straight into the search listing and are refused while a batch is shown or checkable is off.
 */
#include "app/result_model.h"

#include <limits>

#include <QApplication>
#include <QBrush>
#include <QPoint>
#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "listing/listing.h"
#include "listing/row_texts.h"
#include "plan/name_order.h"
#include "run/batch.h"
#include "run/row_view.h"

namespace netdisk {
namespace {

// Header titles in Column order, read by headerData only for sections 0 .. ColumnCount - 1.
const char* const kTitles[ResultModel::ColumnCount] = {
    "文件名", "路径", "状态", "新文件名", "原因", "大小", "修改时间", "目标文件夹", "组"};

// Each column maps to one preformatted RowView string; a column outside the enum gives an empty
// string.
QString textOf(const RowView& row, int column) {
  switch (column) {
    case ResultModel::NameColumn:
      return QString::fromStdString(row.name);
    case ResultModel::PathColumn:
      return QString::fromStdString(row.path);
    case ResultModel::StatusColumn:
      return QString::fromStdString(row.status);
    case ResultModel::NewNameColumn:
      return QString::fromStdString(row.newName);
    case ResultModel::ReasonColumn:
      return QString::fromStdString(row.reason);
    case ResultModel::SizeColumn:
      return QString::fromStdString(row.size);
    case ResultModel::TimeColumn:
      return QString::fromStdString(row.mtime);
    case ResultModel::DestColumn:
      return QString::fromStdString(row.dest);
    case ResultModel::GroupColumn:
      return QString::fromStdString(row.group);
    default:
      return {};
  }
}

// Status cells take their brush from the outcome, while new-name and reason cells take it from the
// check; an empty QVariant leaves the view's default colour, as for a waiting row.
QVariant colourOf(const RowView& row, int column) {
  if (column == ResultModel::StatusColumn) {
    switch (row.facts.outcome.status) {
      case RowStatus::Success:
        return QBrush(QColor(0, 128, 0));
      case RowStatus::Failed:
        return QBrush(QColor(200, 0, 0));
      case RowStatus::Unknown:
        return QBrush(QColor(204, 102, 0));
      case RowStatus::Skipped:
        return QBrush(QColor(128, 128, 128));
      case RowStatus::Waiting:
        return {};
    }
  }
  // Any check other than Ok colours both the new name and its reason alike.
  const Check check = row.facts.check;
  if ((column == ResultModel::NewNameColumn || column == ResultModel::ReasonColumn) &&
      check != Check::Ok) {
    // Red for a new name the user has to mend; grey for a row that is simply left out.
    return QBrush(toMend(check) ? QColor(200, 0, 0) : QColor(128, 128, 128));
  }
  return {};
}

}  // namespace

ResultModel::ResultModel(Listing& searchRows, QObject* parent)
    : QAbstractTableModel(parent), m_search(searchRows) {}

// Flat table: child indexes have no rows, so only the invalid root reports m_rows.
int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

// The batch's plan takes precedence over the preview plan, as in data(); with neither, the answer
// is false.
bool ResultModel::placing() const {
  const Plan* plan = m_batch ? &m_batch->plan : m_plan.get();
  return plan && placesRows(plan->operation);
}

bool ResultModel::grouping() const {
  const Plan* plan = m_batch ? &m_batch->plan : m_plan.get();
  return plan && plan->grouped;
}

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// Rows at or past m_rows are refused so a view never reads beyond what the model has announced.
QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows) return {};
  const auto i = static_cast<std::size_t>(index.row());
  // Changed parts are computed only for ChangedPartRole on the new-name column; every other role
  // skips that work.
  const bool changes = role == ChangedPartRole && index.column() == NewNameColumn;
  // A batch has outcomes only for rows already in run.rows; later rows get a null outcome and show
  // as not yet run.
  const bool inBatch = m_batch && i < m_batch->run.rows.size();
  // For the search listing the preview plan is passed only when it covers row i, otherwise the row
  // shows as unplanned.
  const RowView row =
      m_batch ? rowView(m_batch->listing, &m_batch->plan, inBatch ? &m_batch->run.rows[i] : nullptr,
                        i, changes)
              : rowView(m_search, m_plan && i < m_plan->rows.size() ? m_plan.get() : nullptr,
                        nullptr, i, changes);
  // The file entry gives the tick, folder flag and raw size and time, which the RowView texts do
  // not carry.
  const ListedFile& file = m_batch ? m_batch->listing.row(i) : m_search.row(i);
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return textOf(row, column);
    case Qt::ForegroundRole:
      return colourOf(row, column);
    case Qt::CheckStateRole:
      if (column != NameColumn) return {};
      return file.selected ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (column != NameColumn) return {};
      return QApplication::style()->standardIcon(file.isDir ? QStyle::SP_DirIcon
                                                            : QStyle::SP_FileIcon);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(column == StatusColumn ? Qt::AlignCenter
                                 : column == SizeColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    // Sort keys are typed so the proxy compares numbers, not text: a folder sorts as size -1,
    // ahead of any file, and a group "12" sorts as 12, after group "3".
    case SortRole:
      // Folders have no size: they come before the files.
      if (column == SizeColumn) return qlonglong(file.isDir ? -1 : file.meta.size);
      if (column == TimeColumn) return qlonglong(file.meta.mtime);
      // Rows in no group after the groups.
      if (column == GroupColumn)
        return row.group.empty() ? std::numeric_limits<qlonglong>::max()
                                 : qlonglong(std::stoll(row.group));
      // Names in natural order: runs of digits by their value (2 before 10).
      if (column == NameColumn) return QByteArray::fromStdString(naturalSortKey(file.name));
      // Every other column sorts by its display text.
      return textOf(row, column);
    case StatusRole:
      return static_cast<int>(row.facts.outcome.status);
    case CheckRole:
      return static_cast<int>(row.facts.check);
    case FolderRole:
      return file.isDir;
    case ListIndexRole:
      // The source row, so code working through the sort proxy can reach the listing row.
      return index.row();
    case ChangedPartRole:
      // Nothing unless changed parts were asked for and the row is planned; a part starting at 4
      // and 2 long becomes QPoint(4, 2).
      if (!changes || !row.planned) return {};
      {
        QVariantList parts;
        for (const ChangedPart& part : row.changed)
          parts.push_back(QPoint(part.start, part.length));
        return parts;
      }
    default:
      return {};
  }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers have titles; the vertical header gets nothing.
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[section]);
  return {};
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only the name column carries a check box, and only while ticking is allowed.
  if (index.isValid() && index.column() == NameColumn && checkable())
    flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only check-state edits are taken, and they go through setSelected so that both signals fire.
  if (!index.isValid() || role != Qt::CheckStateRole || !checkable()) return false;
  setSelected({index}, value.toInt() == Qt::Checked);
  return true;
}

// Marks every valid index in the search listing, then emits one dataChanged over the span they
// cover: rows 7, 2 and 5 give rows 2..7 in every column. With no valid index, no signal is sent.
void ResultModel::setSelected(const QModelIndexList& rows, bool selected) {
  if (!checkable() || rows.isEmpty()) return;
  int first = m_rows, last = -1;
  for (const QModelIndex& index : rows) {
    if (!index.isValid() || index.row() >= m_rows) continue;
    m_search.select(static_cast<std::size_t>(index.row()), selected);
    first = std::min(first, index.row());
    last = std::max(last, index.row());
  }
  if (last < 0) return;
  emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
  emit selectionEdited();
}

// With no batch shown, the same row count and a plan that is null or covers every row, only the
// plan is swapped and all cells are refreshed without a reset. Otherwise the model is reset, and a
// plan whose row count differs from the listing is dropped.
void ResultModel::showSearchRows(std::shared_ptr<const Plan> plan) {
  const int rows = static_cast<int>(m_search.size());
  // The same rows with a new plan change in place; other rows are read afresh.
  if (!m_batch && rows == m_rows && (!plan || plan->rows.size() == m_search.size())) {
    m_plan = std::move(plan);
    if (m_rows > 0) emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
    return;
  }
  beginResetModel();
  m_batch.reset();
  m_plan = plan && plan->rows.size() == m_search.size() ? std::move(plan) : nullptr;
  m_rows = rows;
  endResetModel();
}

// Always a reset, since a batch brings other rows. A null batch falls back to the search listing's
// size, and the preview plan is cleared either way, so showSearchRows must supply it again.
void ResultModel::showBatch(std::shared_ptr<const Batch> batch) {
  beginResetModel();
  m_batch = std::move(batch);
  m_plan.reset();
  m_rows = m_batch ? static_cast<int>(m_batch->listing.size()) : static_cast<int>(m_search.size());
  endResetModel();
}

void ResultModel::rowsAppended(std::size_t first, std::size_t count) {
  // Ignored while a batch is shown, since the appended rows belong to the search listing.
  if (count == 0 || m_batch) return;
  const int from = static_cast<int>(first);
  // An append counts only when it starts exactly at the current end and no plan is shown: with
  // m_rows 10, first 10 and count 5, rows 10..14 are inserted. Anything else rereads the listing
  // and drops the plan.
  if (from != m_rows || m_plan) return showSearchRows(nullptr);  // out of step: read afresh
  beginInsertRows({}, from, from + static_cast<int>(count) - 1);
  m_rows = from + static_cast<int>(count);
  endInsertRows();
}

void ResultModel::rowsChanged(std::size_t first, std::size_t last) {
  if (m_rows == 0 || first > last) return;
  // Clamped to the rows shown: with m_rows 8, first 5 and last 20, rows 5..7 are refreshed; a
  // first past the end refreshes nothing.
  const int to = std::min(static_cast<int>(last), m_rows - 1);
  if (static_cast<int>(first) > to) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(to, ColumnCount - 1));
}

}  // namespace netdisk
