#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "ports/main_view.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace netdisk {

class QtShell;
class ResultList;

/// The buttons that start commands.
enum class Command { Login, Search, Replace, Affix, Insert, Delete };
inline constexpr int kCommandCount = 6;

/// The main window: every input, the command buttons, the counters and the result list.
class MainWindow : public QWidget, public MainView {
  Q_OBJECT

 public:
  static const QString kCaption;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The shell whose stop and closing flags the window drives.
  void setShell(QtShell* shell) { m_shell = shell; }
  /// What a click on a command button runs.
  void setCommand(Command command, std::function<void()> run);
  /// Runs a command as a click would: buttons off, stop flag cleared, run, buttons on.
  void runCommand(Command command);
  bool busy() const { return m_busy; }
  QPushButton* button(Command command) const;
  ResultList& resultList() const { return *m_results; }

  // MainView
  Text text(Field field) const override;
  void setText(Field field, std::string_view text) override;
  int insertPosition() const override;
  int rowCount() const override;
  void deleteAllRows() override;
  int appendRow() override;
  void setCell(int row, int column, std::string_view text) override;
  Text cell(int row, int column) const override;
  void scrollToRow(int row) override;

 signals:
  void commandStarted(netdisk::Command command);
  void commandFinished(netdisk::Command command);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLeftColumn();
  void buildMiddleColumn();
  void setBusy(bool busy);
  QWidget* fieldWidget(Field field) const;

  QtShell* m_shell = nullptr;
  std::array<QPushButton*, kCommandCount> m_buttons{};
  std::array<std::function<void()>, kCommandCount> m_commands;
  QPushButton* m_stop = nullptr;
  QComboBox* m_insertPosition = nullptr;
  ResultList* m_results = nullptr;
  bool m_busy = false;
};

}  // namespace netdisk
