#include "app/result_list.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <array>

#include "app/changed_name_delegate.h"
#include "app/eliding_delegate.h"
#include "app/result_model.h"

namespace netdisk {
namespace {

struct ColumnLook {
  int column;
  int width;
};
// Left to right as shown: the name, its new name, the path, the size and time, the status and
// the reason. At the window's first size every column is in view; the reason takes what is left.
constexpr ColumnLook kShownOrder[] = {
    {ResultModel::NameColumn, 150}, {ResultModel::NewNameColumn, 150},
    {ResultModel::DestColumn, 120}, {ResultModel::GroupColumn, 40},
    {ResultModel::PathColumn, 120}, {ResultModel::SizeColumn, 64},
    {ResultModel::TimeColumn, 104}, {ResultModel::StatusColumn, 96},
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
  m_proxy.setSortRole(ResultModel::SortRole);
  setModel(&m_proxy);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(true);
  sortByColumn(-1, Qt::AscendingOrder);  // list order until the user sorts
  setShowGrid(true);
  setWordWrap(false);
  // A text too long for its column is cut (a name in its middle, a path at its start, the
  // rest at the end); the tool tip holds it whole.
  setTextElideMode(Qt::ElideRight);
  setItemDelegateForColumn(ResultModel::NameColumn, new ElidingDelegate(Qt::ElideMiddle, this));
  setItemDelegateForColumn(ResultModel::NewNameColumn, new ChangedNameDelegate(this));
  setItemDelegateForColumn(ResultModel::PathColumn, new ElidingDelegate(Qt::ElideLeft, this));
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
  // The columns follow the texts shown: new rows, a new preview, a run's outcomes (once per
  // turn of the event loop however many changes come).
  const auto refit = [this] {
    if (m_fitQueued) return;
    m_fitQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_fitQueued = false;
      fitColumns();
    });
  };
  connect(&m_model, &QAbstractItemModel::modelReset, this, refit);
  connect(&m_model, &QAbstractItemModel::rowsInserted, this, refit);
  connect(&m_model, &QAbstractItemModel::dataChanged, this, refit);
  // Once the user sizes a column, the list leaves the sizes to him.
  // (A drag of a section's edge; the stretched last section follows the list's width.)
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!m_fitting && QGuiApplication::mouseButtons() != Qt::NoButton) m_userSized = true;
  });
}

void ResultList::fitColumns() {
  if (m_userSized) return;
  if (m_model.rowCount() == 0) return fitEmpty();
  // What each column's texts need, over the first rows shown (a few hundred are enough to
  // judge, and keep this quick with tens of thousands).
  std::array<int, ResultModel::ColumnCount> want{};
  const int rows = std::min(m_proxy.rowCount(), 300);
  const QFontMetrics metrics = fontMetrics();
  const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
  for (int column = 0; column < ResultModel::ColumnCount; ++column) {
    int widest = metrics.horizontalAdvance(m_proxy.headerData(column, Qt::Horizontal).toString()) +
                 2 * padding;
    for (int row = 0; row < rows; ++row) {
      const QString text = m_proxy.index(row, column).data().toString();
      // New names are partly bold.
      widest = std::max(widest, metrics.horizontalAdvance(text) * 11 / 10 + padding);
    }
    want[column] = widest;
  }
  want[ResultModel::NameColumn] += 2 * style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                   style()->pixelMetric(QStyle::PM_SmallIconSize);
  // A move's or copy's destination shows only with one, at most 200 pixels.
  const bool places = m_model.placing();
  setColumnHidden(ResultModel::DestColumn, !places);
  const bool groups = m_model.grouping();
  setColumnHidden(ResultModel::GroupColumn, !groups);
  const int dest = (places ? std::min(want[ResultModel::DestColumn], 200) : 0) +
                   (groups ? want[ResultModel::GroupColumn] : 0);
  // Within the list's width: the status as it needs and the reason at least a little; then the
  // name and the new name, which the user reads, as they need (shared in proportion when
  // they cannot); the path gets what is left, and the reason what is left after that.
  const int room = viewport()->width() - dest;
  // The status, size and time as they need: short texts, always whole.
  const int status = want[ResultModel::StatusColumn] + want[ResultModel::SizeColumn] +
                     want[ResultModel::TimeColumn];
  const int reason = std::min(want[ResultModel::ReasonColumn], 120);
  // The path keeps a fifth of the list (cut at its start, its last folders show).
  const int leastPath = std::min(want[ResultModel::PathColumn], std::max(100, room / 5));
  const int names = want[ResultModel::NameColumn] + want[ResultModel::NewNameColumn];
  // When even that leaves the names less than they need, the reason shrinks further (to 60)
  // before the names do; the path keeps its part.
  int forNames = room - status - reason - leastPath;
  if (forNames < names) forNames = std::max(forNames, room - status - leastPath - 60);
  forNames = std::max(forNames, 2 * 80);
  // A name is never cut to less than a readable part of it (a dozen characters), even if
  // the list must then scroll sideways.
  const int readable = metrics.horizontalAdvance(QString(12, QChar(0x6587))) + padding;
  const auto share = [&](int column) {
    if (names <= forNames) return want[column];
    const int least = std::min(want[column], readable);
    return std::max(least,
                    static_cast<int>(static_cast<long long>(want[column]) * forNames / names));
  };
  const int name = share(ResultModel::NameColumn), newName = share(ResultModel::NewNameColumn);
  const int path = std::clamp(room - status - reason - name - newName, 60,
                              std::max(60, want[ResultModel::PathColumn]));
  // The reason, last, takes what is left (the list stretches it), and gives up room down to 60
  // before the list has to scroll sideways; its tool tip holds it whole.
  const int rest = std::max(std::min(reason, 60), room - status - name - newName - path);
  m_fitting = true;
  setColumnWidth(ResultModel::NameColumn, name);
  setColumnWidth(ResultModel::NewNameColumn, newName);
  setColumnWidth(ResultModel::PathColumn, path);
  for (const int column :
       {ResultModel::StatusColumn, ResultModel::SizeColumn, ResultModel::TimeColumn})
    setColumnWidth(column, want[column]);
  setColumnWidth(ResultModel::ReasonColumn, std::min(rest, want[ResultModel::ReasonColumn]));
  if (places) setColumnWidth(ResultModel::DestColumn, std::min(want[ResultModel::DestColumn], 200));
  if (groups) setColumnWidth(ResultModel::GroupColumn, want[ResultModel::GroupColumn]);
  m_fitting = false;
}

void ResultList::fitEmpty() {
  // The first widths, narrowed in proportion when the list is narrower than they are together.
  int together = 0;
  for (const ColumnLook& look : kShownOrder) together += look.width;
  setColumnHidden(ResultModel::DestColumn, !m_model.placing());
  setColumnHidden(ResultModel::GroupColumn, !m_model.grouping());
  const int room = viewport()->width();
  const int least = horizontalHeader()->minimumSectionSize();
  m_fitting = true;
  for (const ColumnLook& look : kShownOrder)
    setColumnWidth(look.column,
                   together <= room ? look.width : std::max(least, look.width * room / together));
  m_fitting = false;
}

void ResultList::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitColumns();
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
