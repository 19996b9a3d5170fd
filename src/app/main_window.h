#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "plan/dupes.h"
#include "plan/requests.h"
#include "ports/progress.h"
#include "search/folder_level.h"
#include "search/search_command.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace netdisk {
class FilterBar;
class FolderField;
namespace ui {
class Dialogs;
}

struct AppState;
struct Batch;
class QtPacer;
class ResultList;
class RulesPanel;
class ResultModel;

/// The commands a window runs (Resume has no button of its own: the history and the offer
/// after a login run it).
enum class Command {
  Login,
  Search,
  Replace,
  Affix,
  Insert,
  Delete,
  Undo,
  Retry,
  Resume,
  Rules,
  Move,
  Copy,
  Dupes
};
inline constexpr int kCommandCount = 13;

/// The window's rename functions: the three described ones, and the chain of rules.
enum class Function { Replace, Affix, Insert, Rules };

/// The main window: every input, the command buttons, the counters and the result list. It
/// shows the listing the core owns, hands the inputs to the commands as requests captured at
/// the click, and previews the plan while the user types.
class MainWindow : public QWidget, public Progress {
  Q_OBJECT

 public:
  static const QString kCaption;
  /// Where the window's place and size are kept between runs.
  static QString settingsFile();

  /// `dialogs` asks the user what the window and its panels need to know.
  MainWindow(AppState& state, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The pacer whose stop and closing flags the window drives.
  void setPacer(QtPacer* pacer) { m_pacer = pacer; }
  /// What the folder chooser lists a folder's folders with.
  void setFolderLister(std::function<FolderLevel(const Text& folder)> lister);
  /// What a click on a command button runs.
  void setCommand(Command command, std::function<void()> run);
  /// Runs a command as a click would: buttons off, stop flag cleared, run, buttons on.
  void runCommand(Command command);
  bool busy() const { return m_busy; }
  /// The command's button; null for Resume.
  QPushButton* button(Command command) const;
  /// Every button that starts a command.
  std::vector<QPushButton*> commandButtons() const;
  /// Offers 撤销 of the run `undoWhat` names (empty: none to undo), and 重试失败项 and 继续 of
  /// the last run.
  void offerRunActions(const QString& undoWhat, bool canRetry, bool canResume);
  ResultList& resultList() const { return *m_results; }
  ResultModel& resultModel() const { return *m_model; }
  RulesPanel& rulesPanel() const { return *m_rules; }

  /// The inputs as they are now, for the command about to run.
  SearchRequest searchRequest() const;
  RenameRequest renameRequest(Function function) const;
  DeleteRequest deleteRequest() const;
  /// A move (Operation::Move) or a copy into the destination field's folder, named by the rules
  /// panel when 按规则改名 is ticked.
  PlaceRequest placeRequest(Operation operation) const;
  /// The duplicate sweep the 查重 page describes, with the rows the user chose to keep.
  DupesRequest dupesRequest() const;
  /// Recomputes the plan of the function last edited and shows it over the search's rows (not
  /// during a run); a batch's outcomes shown until then give way to it.
  void refreshPreview();
  /// Asks for refreshPreview once the event loop comes back; requests before then are one.
  void schedulePreview();
  /// Shows a run that has ended, whole: its rows, outcomes and counts (a resume's or a retry's
  /// whole run, after it).
  void showWholeRun(std::shared_ptr<const Batch> batch);
  /// The preview of the listing as it is now, busy or not.
  void showPreview();

  // Progress
  void listingCleared() override;
  void rowsAdded(std::size_t first, std::size_t count) override;
  void batchStarted(std::shared_ptr<const Batch> batch) override;
  void rowsChanged(std::size_t first, std::size_t last) override;
  void counts(const RunCounts& counts) override;
  void status(const Text& text) override;
  void countdown(const Text& before, int seconds, const Text& after) override;
  void sessionChanged() override;

 signals:
  void commandStarted(netdisk::Command command);
  void commandFinished(netdisk::Command command);
  /// The user asks for the history window.
  void historyRequested();
  /// The user asks to forget the login.
  void logoutRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A session, or the name of one that has expired: there is a login to forget.
  bool loggedIn() const;
  QWidget* buildTopBar();
  QWidget* buildFunctions();
  QWidget* buildListColumn();
  QWidget* buildStatusBar();
  void setBusy(bool busy);
  // The first size and place: the screen's room, frame included.
  void openOnScreen();
  void previewAs(Function function);
  void showFilterError();
  /// The filter the fields say; a field that says no date or size is named in `error`.
  Filter filter(std::string& error) const;
  Filter filter() const {
    std::string ignored;
    return filter(ignored);
  }

  AppState& m_state;
  ui::Dialogs& m_dialogs;
  QtPacer* m_pacer = nullptr;
  ResultModel* m_model = nullptr;
  ResultList* m_results = nullptr;
  std::array<QPushButton*, kCommandCount> m_buttons{};
  std::array<std::function<void()>, kCommandCount> m_commands;
  QPushButton* m_stop = nullptr;
  std::array<QPushButton*, 3> m_tickButtons{};  // 全选, 全不选, 反选
  QPushButton* m_history = nullptr;
  QPushButton* m_logout = nullptr;
  QLabel* m_welcome = nullptr;
  QLabel* m_statusLabel = nullptr;
  QLineEdit* m_foundCount = nullptr;
  QLineEdit* m_successCount = nullptr;
  QLineEdit* m_keyword = nullptr;
  QLineEdit* m_replacement = nullptr;
  QLineEdit* m_prefix = nullptr;
  QLineEdit* m_suffix = nullptr;
  QLineEdit* m_insertText = nullptr;
  QLineEdit* m_exclusion = nullptr;
  QComboBox* m_insertPosition = nullptr;
  FolderField* m_folder = nullptr;
  FolderField* m_dest = nullptr;        // where 移动到 and 复制到 put the rows
  QComboBox* m_onClash = nullptr;       // 跳过 or 编号
  QCheckBox* m_placeNamed = nullptr;    // the rules panel names the rows moved or copied
  QComboBox* m_dupesBy = nullptr;       // md5 and size, or with the name too
  QComboBox* m_keepRule = nullptr;      // which file of a group stays
  std::vector<std::size_t> m_keepRows;  // listing rows the user chose to keep, until a new search
  void keepCurrentRow();
  FilterBar* m_filters = nullptr;
  RulesPanel* m_rules = nullptr;
  QSpinBox* m_pages = nullptr;
  QSpinBox* m_depth = nullptr;  // the folder's levels to list
  QSpinBox* m_perTask = nullptr;
  QCheckBox* m_includeFolders = nullptr;
  QCheckBox* m_careful = nullptr;
  QLabel* m_summary = nullptr;
  QLabel* m_previewLabel = nullptr;  // "预览：替换"
  QTabWidget* m_functions = nullptr;
  QProgressBar* m_progress = nullptr;
  Function m_previewFunction = Function::Replace;
  bool m_busy = false;
  bool m_previewPending = false;  // a preview is due when the event loop comes back
  bool m_showingWhole = false;    // the list shows a resumed or retried run whole
  bool m_placed = false;  // placed before (a kept geometry) or sized to the screen once shown
  Command m_running = Command::Login;  // the command that runs (while busy)
  QElapsedTimer m_searchPreview;       // since the preview last followed a search's page
  bool m_closeConfirmed = false;       // the user chose to close while a command ran
  QElapsedTimer m_runClock;
  // A wait counted down in the status label, a second at a time, until the next status.
  QTimer* m_countdownTimer = nullptr;
  QElapsedTimer m_countdownClock;
  int m_countdownSeconds = 0;
  QString m_countdownBefore, m_countdownAfter;
  void showCountdown();
  QString m_countsText;  // the last run's counts, without the time left
};

}  // namespace netdisk
