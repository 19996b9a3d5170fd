#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <memory>

namespace netdisk {

class Listing;
struct Batch;
struct Plan;

/// The rows the result list shows, read from the core's values, never copied: the search's
/// rows with the preview's plan, or a batch (its rows, its plan and its outcomes).
class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    NameColumn,
    PathColumn,
    StatusColumn,
    NewNameColumn,
    ReasonColumn,
    SizeColumn,   // what the service says of the file
    TimeColumn,   // its modification time
    DestColumn,   // a move's or copy's destination folder
    GroupColumn,  // a duplicate sweep's group
    ColumnCount
  };
  /// Typed data of a row, beside the texts.
  enum Role {
    StatusRole = Qt::UserRole + 1,  // RowStatus as int
    CheckRole,                      // Check as int
    FolderRole,                     // bool
    ListIndexRole,                  // the row's place in its listing (the plan's order follows it)
    ChangedPartRole,  // new-name column: a list of QPoint(start, length), each part that changes
    SortRole,         // what the list sorts by: bytes and seconds for size and time, else the text
  };

  /// `searchRows`: the search's rows, which the user ticks.
  explicit ResultModel(Listing& searchRows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  /// Shows the search's rows with `plan` (null: none yet), read afresh.
  void showSearchRows(std::shared_ptr<const Plan> plan);
  /// Shows a batch: its rows, its plan and its outcomes.
  void showBatch(std::shared_ptr<const Batch> batch);
  /// The batch shown, null while the search's rows are.
  const Batch* batch() const { return m_batch.get(); }
  /// Whether the plan shown moves or copies rows (its destinations are a column).
  bool placing() const;
  /// Whether the plan shown is a duplicate sweep (its groups are a column).
  bool grouping() const;

  /// Rows first .. first + count - 1 were appended to the search's rows.
  void rowsAppended(std::size_t first, std::size_t count);
  /// Rows first .. last changed (every column).
  void rowsChanged(std::size_t first, std::size_t last);

  /// Ticks or unticks search rows (the user's selection).
  void setSelected(const QModelIndexList& rows, bool selected);
  /// Whether the user may tick rows (not while a batch runs, nor on a batch's rows).
  void setCheckable(bool checkable) { m_checkable = checkable; }
  bool checkable() const { return m_checkable && !m_batch; }

 signals:
  /// The user ticked or unticked rows.
  void selectionEdited();

 private:
  Listing& m_search;
  std::shared_ptr<const Plan> m_plan;    // the preview's plan of the search's rows
  std::shared_ptr<const Batch> m_batch;  // the batch shown instead
  int m_rows = 0;
  bool m_checkable = true;
};

}  // namespace netdisk
