#include "app/result_list.h"

#include <QHeaderView>

namespace netdisk {
namespace {

constexpr int kColumns = 3;
const char* const kTitles[kColumns] = {"文件名", "路径", "状态"};
constexpr int kWidths[kColumns] = {200, 230, 97};
constexpr Qt::Alignment kAlignments[kColumns] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                                 Qt::AlignCenter};

bool validColumn(int column) { return column >= 0 && column < kColumns; }

}  // namespace

int ResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return m_rows[index.row()][index.column()];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kAlignments[index.column()]);
  return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !validColumn(section)) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kAlignments[section]);
  return {};
}

void ResultModel::clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

int ResultModel::appendRow() {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  m_rows.emplace_back();
  endInsertRows();
  return row;
}

void ResultModel::setCell(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || !validColumn(column)) return;
  m_rows[row][column] = text;
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

QString ResultModel::cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || !validColumn(column)) return {};
  return m_rows[row][column];
}

ResultList::ResultList(QWidget* parent) : QTableView(parent), m_model(this) {
  setModel(&m_model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideMiddle);
  verticalHeader()->hide();
  // Fixed row heights keep the view fast with tens of thousands of rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  for (int column = 0; column < kColumns; ++column) {
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    setColumnWidth(column, kWidths[column]);
  }
}

void ResultList::scrollToRow(int row) {
  if (row < 0 || row >= m_model.rowCount()) return;
  // The scroll range follows appended rows only at the next layout; a row appended just now
  // would end up half shown.
  executeDelayedItemsLayout();
  scrollTo(m_model.index(row, 0));
}

}  // namespace netdisk
