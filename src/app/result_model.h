#pragma once

#include <QAbstractTableModel>
#include <cstddef>

namespace netdisk {

class Listing;

/// The listing as the result list shows it: the model reads the core's rows, it holds none.
class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, PathColumn, StatusColumn, NewNameColumn, ReasonColumn, ColumnCount };
  /// Typed data of a row, beside the texts.
  enum Role {
    StatusRole = Qt::UserRole + 1,  // RowStatus as int
    CheckRole,                      // Check as int
    FolderRole,                     // bool
    ListIndexRole,                  // the row's place in the listing (the plan's order follows it)
  };

  explicit ResultModel(Listing& listing, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  /// The listing was emptied.
  void reset();
  /// Rows first .. first + count - 1 were appended to the listing.
  void rowsAppended(std::size_t first, std::size_t count);
  /// Rows first .. last changed (every column).
  void rowsChanged(std::size_t first, std::size_t last);

  /// Ticks or unticks rows of the listing (the user's selection).
  void setSelected(const QModelIndexList& rows, bool selected);
  /// Whether the user may tick rows (not while a batch runs).
  void setCheckable(bool checkable) { m_checkable = checkable; }

 signals:
  /// The user ticked or unticked rows.
  void selectionEdited();

 private:
  Listing& m_listing;
  int m_rows = 0;
  bool m_checkable = true;
};

}  // namespace netdisk
