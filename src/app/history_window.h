#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/history_model.h"

class QPushButton;
class QTableView;

namespace netdisk {
namespace ui {
class Dialogs;
}

/// 操作记录: the recorded runs, newest first, with undo, retry of the failed rows, resume and
/// export for the selected run.
class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  enum class Action { Undo, Retry, Resume };

  /// `dialogs` asks where an export goes.
  HistoryWindow(std::string folder, ui::Dialogs& dialogs, QWidget* owner);

  /// Reads the runs anew.
  void reload();
  /// The selected run's id, empty when none is selected.
  std::string selectedId() const;
  void selectRun(int row);

 signals:
  /// The user asks for an action on a run; the window closes.
  void actionRequested(netdisk::HistoryWindow::Action action, const std::string& runId);

 private:
  void updateButtons();
  void exportSelected();

  const RecordedRun* selectedRun() const;

  std::string m_folder;
  ui::Dialogs& m_dialogs;
  HistoryModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QPushButton* m_undo = nullptr;
  QPushButton* m_retry = nullptr;
  QPushButton* m_resume = nullptr;
  QPushButton* m_export = nullptr;
};

}  // namespace netdisk
