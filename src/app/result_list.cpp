#include "app/result_list.h"

#include <QHeaderView>
#include <QScrollBar>

#include "app/result_model.h"

namespace netdisk {
namespace {

struct ColumnLook {
  int column;
  int width;
};
// Left to right as shown: the name, its new name, the path, the status and the reason.
// At the window's first size every column is in view; the reason takes what is left.
constexpr ColumnLook kShownOrder[] = {{ResultModel::NameColumn, 150},
                                      {ResultModel::NewNameColumn, 150},
                                      {ResultModel::PathColumn, 120},
                                      {ResultModel::StatusColumn, 96},
                                      {ResultModel::ReasonColumn, 80}};

}  // namespace

std::vector<std::size_t> ResultList::shownOrder() const {
  const auto rows = static_cast<std::size_t>(m_model.rowCount());
  std::vector<std::size_t> order;
  order.reserve(rows);
  std::vector<bool> placed(rows, false);
  for (int shown = 0; shown < m_proxy.rowCount(); ++shown) {
    const int row = m_proxy.mapToSource(m_proxy.index(shown, 0)).row();
    if (row < 0 || static_cast<std::size_t>(row) >= rows) continue;
    order.push_back(static_cast<std::size_t>(row));
    placed[static_cast<std::size_t>(row)] = true;
  }
  for (std::size_t row = 0; row < rows; ++row)
    if (!placed[row]) order.push_back(row);
  return order;
}

void ShownRows::setText(const QString& text) {
  m_text = text;
  invalidateFilter();
}

bool ShownRows::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (m_text.isEmpty()) return true;
  for (const int column : {ResultModel::NameColumn, ResultModel::PathColumn}) {
    const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
    if (cell.data().toString().contains(m_text, Qt::CaseInsensitive)) return true;
  }
  return false;
}

ResultList::ResultList(ResultModel& model, QWidget* parent)
    : QTableView(parent), m_model(model), m_proxy(this) {
  m_proxy.setSourceModel(&m_model);
  // Rows keep their place while their texts change (a preview, a run); the order and the filter
  // are applied when the user sorts or types a filter.
  m_proxy.setDynamicSortFilter(false);
  m_proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
  m_proxy.setSortRole(Qt::DisplayRole);
  setModel(&m_proxy);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(true);
  sortByColumn(-1, Qt::AscendingOrder);  // list order until the user sorts
  setShowGrid(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideMiddle);
  verticalHeader()->hide();
  // Fixed row heights keep the view fast with tens of thousands of rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(true);
  for (int place = 0; place < ResultModel::ColumnCount; ++place) {
    const ColumnLook& look = kShownOrder[place];
    header->moveSection(header->visualIndex(look.column), place);
    header->setSectionResizeMode(look.column, QHeaderView::Interactive);
    setColumnWidth(look.column, look.width);
  }
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (!m_scrolling) m_following = false;
  });
}

void ResultList::setFilterText(const QString& text) { m_proxy.setText(text); }

void ResultList::tickShown(bool ticked) {
  QModelIndexList rows;
  for (int row = 0; row < m_proxy.rowCount(); ++row)
    rows.push_back(m_proxy.mapToSource(m_proxy.index(row, 0)));
  m_model.setSelected(rows, ticked);
}

void ResultList::invertShown() {
  QModelIndexList on, off;
  for (int row = 0; row < m_proxy.rowCount(); ++row) {
    const QModelIndex index = m_proxy.mapToSource(m_proxy.index(row, 0));
    (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? on : off).push_back(index);
  }
  m_model.setSelected(on, false);
  m_model.setSelected(off, true);
}

void ResultList::setFollowing(bool following) { m_following = following; }

void ResultList::followRow(std::size_t row) {
  if (!m_following || row >= static_cast<std::size_t>(m_model.rowCount())) return;
  const QModelIndex shown = m_proxy.mapFromSource(m_model.index(static_cast<int>(row), 0));
  if (!shown.isValid()) return;
  m_scrolling = true;
  // The scroll range follows appended rows only at the next layout; a row appended just now
  // would end up half shown.
  executeDelayedItemsLayout();
  scrollTo(shown);
  m_scrolling = false;
}

}  // namespace netdisk
