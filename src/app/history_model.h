#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "journal/run_record.h"

namespace netdisk {

/// The recorded runs as the history window shows them, newest first: the model reads them, the
/// window only selects.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    TimeColumn,
    RunColumn,
    RowsColumn,
    ResultColumn,
    StateColumn,
    AccountColumn,
    ColumnCount
  };

  using QAbstractTableModel::QAbstractTableModel;

  /// Shows these runs (newest first).
  void setRuns(std::vector<RecordedRun> runs);
  /// The run of a row; null for a row that does not exist.
  const RecordedRun* run(int row) const;
  /// Every run shown, newest first.
  const std::vector<RecordedRun>& runs() const { return m_runs; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<RecordedRun> m_runs;
};

}  // namespace netdisk
