#include "app/result_model.h"

#include <QApplication>
#include <QBrush>
#include <QPoint>
#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/gbk_text.h"
#include "listing/listing.h"
#include "listing/row_texts.h"
#include "plan/check_detail.h"
#include "run/batch.h"

namespace netdisk {
namespace {

const char* const kTitles[ResultModel::ColumnCount] = {"文件名", "路径", "状态", "新文件名",
                                                       "原因"};

// What one shown row is made of.
struct ShownRow {
  const ListedFile& file;
  const PlannedRow* planned;  // null: no plan yet
  RowFacts facts;
  const Listing* listing = nullptr;  // with the plan: what its checks speak of
  const Plan* plan = nullptr;
  std::size_t index = 0;
};

// The reason, and for a row a check keeps back what the check names: the character, the other
// row, the listed file that holds the name.
QString reasonCell(const ShownRow& row) {
  QString text = fromGbk(reasonOf(row.facts));
  const RowStatus status = row.facts.outcome.status;
  if (row.plan && row.facts.check != Check::Ok &&
      (status == RowStatus::Waiting || status == RowStatus::Skipped))
    text += fromGbk(checkDetail(*row.listing, *row.plan, row.index));
  return text;
}

// The status alone: why a row was skipped is its reason, in the column beside it.
QString statusCell(const ShownRow& row) { return fromGbk(rowStatusText(row.facts.outcome)); }

// A name the text model cannot hold whole is shown as the service sent it (the row stays
// unsendable).
QString shownPath(const ListedFile& file) {
  return file.sentPath.empty() ? fromGbk(file.path) : QString::fromStdString(file.sentPath);
}
QString shownName(const ListedFile& file) {
  if (file.sentPath.empty()) return fromGbk(file.name);
  const QString path = QString::fromStdString(file.sentPath);
  return path.mid(path.lastIndexOf(u'/') + 1);
}

QString textOf(const ShownRow& row, int column) {
  switch (column) {
    case ResultModel::NameColumn:
      return shownName(row.file);
    case ResultModel::PathColumn:
      // A row renamed by the run is where it now is.
      if (row.plan && row.plan->operation == Operation::Rename && row.planned &&
          row.facts.outcome.status == RowStatus::Success && row.planned->newName != row.file.name) {
        const Text& path = row.file.path;
        return fromGbk(path.substr(0, path.rfind('/') + 1) + row.planned->newName);
      }
      return shownPath(row.file);
    case ResultModel::StatusColumn:
      return statusCell(row);
    case ResultModel::NewNameColumn:
      // A row the plan leaves as it is shows its own name; so does one whose name the text
      // model could not hold (what it would become is not known).
      // An unticked row is not renamed: it shows no new name either.
      return row.planned && row.planned->newName != row.file.name &&
                     row.facts.check != Check::Unsendable && row.facts.check != Check::NotSelected
                 ? fromGbk(row.planned->newName)
                 : shownName(row.file);
    case ResultModel::ReasonColumn:
      return reasonCell(row);
    default:
      return {};
  }
}

// The part of the new name that differs from the name: what lies between their common start
// and their common end (a whole character at each edge).
// The parts of `newName` that are not in `name`, as QPoint(start, length) each, in order: what
// stays (the longest common subsequence of the two) is left out, so two changes far apart are
// two parts. A pair too long to compare is one part from the first change to the last.
QVariantList changedParts(const QString& name, const QString& newName) {
  if (name == newName) return {};
  int start = 0;
  const int shorter = static_cast<int>(std::min(name.size(), newName.size()));
  while (start < shorter && name[start] == newName[start]) ++start;
  int end = 0;
  while (end < shorter - start && name[name.size() - 1 - end] == newName[newName.size() - 1 - end])
    ++end;
  if (start > 0 && newName[start - 1].isHighSurrogate()) --start;
  if (end > 0 && newName[newName.size() - end].isLowSurrogate()) --end;
  const QStringView was = QStringView(name).mid(start, name.size() - start - end);
  const QStringView now = QStringView(newName).mid(start, newName.size() - start - end);
  const auto n = static_cast<std::size_t>(was.size()), m = static_cast<std::size_t>(now.size());
  if (n == 0 || m == 0 || n * m > 64 * 1024) return {QPoint(start, static_cast<int>(m))};
  // kept[i][j]: the longest common subsequence of was[i..] and now[j..].
  std::vector<std::uint16_t> kept((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
    return kept[i * (m + 1) + j];
  };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = was[i] == now[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::vector<bool> stays(m, false);
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (was[i] == now[j]) {
      stays[j] = true;
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  // Half a character never stays alone.
  for (std::size_t j = 0; j + 1 < m; ++j)
    if (now[j].isHighSurrogate() && stays[j] != stays[j + 1]) stays[j] = stays[j + 1] = false;
  QVariantList parts;
  for (std::size_t j = 0; j < m;) {
    if (stays[j]) {
      ++j;
      continue;
    }
    std::size_t k = j;
    while (k < m && !stays[k]) ++k;
    parts.push_back(QPoint(start + static_cast<int>(j), static_cast<int>(k - j)));
    j = k;
  }
  return parts;
}

QVariant colourOf(const ShownRow& row, int column) {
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
  const Check check = row.facts.check;
  if ((column == ResultModel::NewNameColumn || column == ResultModel::ReasonColumn) &&
      check != Check::Ok) {
    // Red for a new name the user has to mend; grey for a row that is simply left out.
    const bool mend = check == Check::InvalidName || check == Check::Duplicate ||
                      check == Check::Exists || check == Check::Unsendable;
    return QBrush(mend ? QColor(200, 0, 0) : QColor(128, 128, 128));
  }
  return {};
}

}  // namespace

ResultModel::ResultModel(Listing& searchRows, QObject* parent)
    : QAbstractTableModel(parent), m_search(searchRows) {}

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows) return {};
  const auto i = static_cast<std::size_t>(index.row());
  const ShownRow row =
      m_batch ? ShownRow{m_batch->listing.row(i), &m_batch->plan.rows[i], m_batch->facts(i),
                         &m_batch->listing,       &m_batch->plan,         i}
      : m_plan && i < m_plan->rows.size() ? ShownRow{m_search.row(i),
                                                     &m_plan->rows[i],
                                                     RowFacts{m_plan->rows[i].check,
                                                              m_search.row(i).problem,
                                                              m_plan->rows[i].problem,
                                                              m_plan->rows[i].carrier != kNoRow,
                                                              {}},
                                                     &m_search,
                                                     m_plan.get(),
                                                     i}
                                          : ShownRow{m_search.row(i), nullptr, RowFacts{}};
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return textOf(row, column);
    case Qt::ForegroundRole:
      return colourOf(row, column);
    case Qt::CheckStateRole:
      if (column != NameColumn) return {};
      return row.file.selected ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (column != NameColumn) return {};
      return QApplication::style()->standardIcon(row.file.isDir ? QStyle::SP_DirIcon
                                                                : QStyle::SP_FileIcon);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(column == StatusColumn ? Qt::AlignCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    case StatusRole:
      return static_cast<int>(row.facts.outcome.status);
    case CheckRole:
      return static_cast<int>(row.facts.check);
    case FolderRole:
      return row.file.isDir;
    case ListIndexRole:
      return index.row();
    case ChangedPartRole:
      if (column != NewNameColumn || !row.planned) return {};
      return changedParts(shownName(row.file), textOf(row, NewNameColumn));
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
  if (index.isValid() && index.column() == NameColumn && checkable())
    flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !checkable()) return false;
  setSelected({index}, value.toInt() == Qt::Checked);
  return true;
}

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

void ResultModel::showBatch(std::shared_ptr<const Batch> batch) {
  beginResetModel();
  m_batch = std::move(batch);
  m_plan.reset();
  m_rows = m_batch ? static_cast<int>(m_batch->listing.size()) : static_cast<int>(m_search.size());
  endResetModel();
}

void ResultModel::rowsAppended(std::size_t first, std::size_t count) {
  if (count == 0 || m_batch) return;
  const int from = static_cast<int>(first);
  if (from != m_rows || m_plan) return showSearchRows(nullptr);  // out of step: read afresh
  beginInsertRows({}, from, from + static_cast<int>(count) - 1);
  m_rows = from + static_cast<int>(count);
  endInsertRows();
}

void ResultModel::rowsChanged(std::size_t first, std::size_t last) {
  if (m_rows == 0 || first > last) return;
  const int to = std::min(static_cast<int>(last), m_rows - 1);
  if (static_cast<int>(first) > to) return;
  emit dataChanged(index(static_cast<int>(first), 0), index(to, ColumnCount - 1));
}

}  // namespace netdisk
