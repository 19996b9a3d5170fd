#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <vector>

namespace netdisk {

/// The rows of the result list: file name, path, status.
class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void clear();
  /// Appends an empty row and gives its index.
  int appendRow();
  void setCell(int row, int column, const QString& text);
  QString cell(int row, int column) const;

 private:
  std::vector<std::array<QString, 3>> m_rows;
};

/// 超级列表框1: a report view of the results; never sorts, no editing, whole-row selection.
class ResultList : public QTableView {
  Q_OBJECT

 public:
  explicit ResultList(QWidget* parent = nullptr);

  ResultModel& rows() { return m_model; }
  const ResultModel& rows() const { return m_model; }
  /// Scrolls a row into view; a row that does not exist leaves the list as it is.
  void scrollToRow(int row);

 private:
  ResultModel m_model;
};

}  // namespace netdisk
