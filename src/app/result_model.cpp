#include "app/result_model.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QStyle>

#include "app/gbk_text.h"
#include "listing/listing.h"
#include "listing/row_texts.h"

namespace netdisk {
namespace {

const char* const kTitles[ResultModel::ColumnCount] = {"文件名", "路径", "状态", "新文件名",
                                                       "原因"};

QString statusCell(const ListedFile& row) {
  QString text = fromGbk(statusText(row.status));
  // A row left out by a check says which, as "跳过（排除）".
  if (row.status == RowStatus::Skipped && row.check != Check::Ok)
    text += QStringLiteral("（") + fromGbk(checkReason(row.check)) + QStringLiteral("）");
  return text;
}

QString textOf(const ListedFile& row, int column) {
  switch (column) {
    case ResultModel::NameColumn:
      return fromGbk(row.name);
    case ResultModel::PathColumn:
      return fromGbk(row.path);
    case ResultModel::StatusColumn:
      return statusCell(row);
    case ResultModel::NewNameColumn:
      return fromGbk(row.newName);
    case ResultModel::ReasonColumn: {
      // Before a run the reason is the plan's: why the row will not be sent.
      if (row.status == RowStatus::Waiting && row.check != Check::Ok)
        return fromGbk(checkReason(row.check));
      return fromGbk(reasonOf(row));
    }
    default:
      return {};
  }
}

QVariant colourOf(const ListedFile& row, int column) {
  if (column == ResultModel::StatusColumn) {
    switch (row.status) {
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
  if ((column == ResultModel::NewNameColumn || column == ResultModel::ReasonColumn) &&
      row.check != Check::Ok) {
    // Red for a new name the user has to mend; grey for a row that is simply left out.
    const bool mend = row.check == Check::InvalidName || row.check == Check::Duplicate ||
                      row.check == Check::Exists || row.check == Check::Unsendable;
    return QBrush(mend ? QColor(200, 0, 0) : QColor(128, 128, 128));
  }
  return {};
}

}  // namespace

ResultModel::ResultModel(Listing& listing, QObject* parent)
    : QAbstractTableModel(parent), m_listing(listing) {}

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows) return {};
  const ListedFile& row = m_listing.row(static_cast<std::size_t>(index.row()));
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return textOf(row, column);
    case Qt::ForegroundRole:
      return colourOf(row, column);
    case Qt::CheckStateRole:
      if (column != NameColumn) return {};
      return row.selected ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (column != NameColumn) return {};
      return QApplication::style()->standardIcon(row.isDir ? QStyle::SP_DirIcon
                                                           : QStyle::SP_FileIcon);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(column == StatusColumn ? Qt::AlignCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    case StatusRole:
      return static_cast<int>(row.status);
    case CheckRole:
      return static_cast<int>(row.check);
    case FolderRole:
      return row.isDir;
    case ListIndexRole:
      return index.row();
    default:
      return {};
  }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[section]);
  return {};
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == NameColumn && m_checkable)
    flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable) return false;
  setSelected({index}, value.toInt() == Qt::Checked);
  return true;
}

void ResultModel::setSelected(const QModelIndexList& rows, bool selected) {
  if (!m_checkable || rows.isEmpty()) return;
  int first = m_rows, last = -1;
  for (const QModelIndex& index : rows) {
    if (!index.isValid() || index.row() >= m_rows) continue;
    m_listing.row(static_cast<std::size_t>(index.row())).selected = selected;
    first = std::min(first, index.row());
    last = std::max(last, index.row());
  }
  if (last < 0) return;
  emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
  emit selectionEdited();
}

void ResultModel::reset() {
  beginResetModel();
  m_rows = static_cast<int>(m_listing.size());
  endResetModel();
}

void ResultModel::rowsAppended(std::size_t first, std::size_t count) {
  if (count == 0) return;
  const int from = static_cast<int>(first);
  if (from != m_rows) return reset();  // out of step: read the listing afresh
  beginInsertRows({}, from, from + static_cast<int>(count) - 1);
  m_rows = from + static_cast<int>(count);
  endInsertRows();
}

void ResultModel::rowsChanged(std::size_t first, std::size_t last) {
  if (m_rows == 0 || first > last) return;
  const int to = std::min(static_cast<int>(last), m_rows - 1);
  emit dataChanged(index(static_cast<int>(first), 0), index(to, ColumnCount - 1));
}

}  // namespace netdisk
