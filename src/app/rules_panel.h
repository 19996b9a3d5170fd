#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "plan/presets.h"
#include "plan/requests.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace netdisk {
namespace ui {
class Dialogs;
}

class RuleEditor;

/// 功能五：规则改名 — a chain of rules the user builds: add, remove and reorder rules, edit the
/// selected one, load a rename table, keep named chains (方案). Every edit is told at once so
/// that the preview follows it.
class RulesPanel : public QFrame {
  Q_OBJECT

 public:
  /// `dialogs` asks for a table's file and a 方案's name.
  explicit RulesPanel(ui::Dialogs& dialogs, QWidget* parent = nullptr);

  const std::vector<Rule>& rules() const { return m_rules; }
  void setRules(std::vector<Rule> rules);
  /// 功能五's button: a rename by the chain.
  QPushButton* runButton() const { return m_run; }
  /// Why the chain cannot be used (its first faulty rule); empty when it can.
  QString problem() const;

  /// Where the 方案 are kept: the file the command line and the page share.
  static QString presetsFile();
  /// Where a 方案 takes the rows it is for (kinds, extensions) when saved, and gives them when
  /// used: the window's filter bar.
  void setFilterAccess(std::function<Filter()> current, std::function<void(const Filter&)> apply);
  /// What may be written into a rule's texts: the counter, a regex's groups.
  static QString syntaxHelp();

 signals:
  void rulesEdited();

 private:
  void add(RuleKind kind);
  void removeSelected();
  void moveSelected(int by);
  void loadTable();
  void savePreset();
  void renamePreset();
  void deletePreset();
  void usePreset(const QString& name);
  void fillPresets(const QString& current = {});
  /// The saved 方案; none when the file cannot be read (said in a box).
  std::optional<std::vector<Preset>> readSaved();
  void writeSaved(const std::vector<Preset>& presets, const QString& current = {});
  /// Lists the 方案 again whenever their file changes (another front end saved one).
  void watchPresets();
  void refresh(int select);
  int selected() const;

  ui::Dialogs& m_dialogs;
  std::vector<Rule> m_rules;
  QListWidget* m_list = nullptr;
  RuleEditor* m_editor = nullptr;
  QLabel* m_problem = nullptr;
  QToolButton* m_add = nullptr;
  QToolButton* m_remove = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  QComboBox* m_presets = nullptr;
  QPushButton* m_run = nullptr;
  QFileSystemWatcher* m_watcher = nullptr;
  std::function<Filter()> m_currentFilter;
  std::function<void(const Filter&)> m_applyFilter;
};

}  // namespace netdisk
