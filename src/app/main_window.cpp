#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <optional>

#include "app/filter_bar.h"
#include "app/folder_field.h"
#include "app/gbk_text.h"
#include "app/qt_ports.h"
#include "app/result_list.h"
#include "app/result_model.h"
#include "app/rules_panel.h"
#include "listing/row_texts.h"
#include "plan/plan.h"
#include "run/batch.h"
#include "session/app_state.h"
#include "ui/box_style.h"
#include "ui/dialogs.h"

namespace netdisk {
namespace {

// The rename function of each page, in the pages' order; 删除 (kDeletePage) and 移动
// (kPlacePage) have none.
constexpr int kDeletePage = 3;
constexpr int kPlacePage = 5;
constexpr int kDupesPage = 6;
constexpr std::array<std::optional<Function>, 7> kPageFunctions = {
    Function::Replace, Function::Affix, Function::Insert, std::nullopt,
    Function::Rules,   std::nullopt,    std::nullopt};

// A window's first size: the screen's room less its frame, at most 1600 by 1000.
QSize firstSize(const QRect& room, const QSize& frame, const QSize& least) {
  return (room.size() - frame).boundedTo(QSize(1600, 1000)).expandedTo(least);
}

int pageOf(Function function) {
  for (std::size_t page = 0; page < kPageFunctions.size(); ++page)
    if (kPageFunctions[page] == function) return static_cast<int>(page);
  return 0;
}

// "预览：替换", "预览：规则（3 条）".
QString previewTitle(Function function, std::size_t rules) {
  switch (function) {
    case Function::Replace:
      return QStringLiteral("预览：替换");
    case Function::Affix:
      return QStringLiteral("预览：添加");
    case Function::Insert:
      return QStringLiteral("预览：插入");
    case Function::Rules:
      return QStringLiteral("预览：规则（%1 条）").arg(rules);
  }
  return {};
}

QString grouped(std::size_t number) { return QString::fromStdString(groupedNumber(number)); }

}  // namespace

const QString MainWindow::kCaption = QStringLiteral("netdisk-batch 网盘批量改名");

MainWindow::MainWindow(AppState& state, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("主窗口"));
  setWindowTitle(kCaption);
  m_model = new ResultModel(state.listing, this);
  m_countdownTimer = new QTimer(this);
  m_countdownTimer->setInterval(1000);
  connect(m_countdownTimer, &QTimer::timeout, this, &MainWindow::showCountdown);
  // The login and the search's count on top, the functions beside the list, which takes the
  // room; the success count, the status and the run's buttons in one line at the bottom.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);
  layout->addWidget(buildTopBar());
  auto* middle = new QHBoxLayout;
  middle->addWidget(buildFunctions());
  middle->addWidget(buildListColumn(), 1);
  layout->addLayout(middle, 1);
  layout->addWidget(buildStatusBar());
  openOnScreen();
  // Where the user left the window last time.
  // The window's place, the files per task and the pace are kept for the next start; the
  // two choices as soon as they change.
  const QSettings kept(settingsFile(), QSettings::IniFormat);
  m_placed = restoreGeometry(kept.value(QStringLiteral("geometry")).toByteArray());
  m_perTask->setValue(kept.value(QStringLiteral("perTask"), 100).toInt());
  m_careful->setChecked(kept.value(QStringLiteral("careful"), false).toBool());
  connect(m_perTask, &QSpinBox::valueChanged, this, [](int value) {
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("perTask"), value);
  });
  connect(m_careful, &QCheckBox::toggled, this, [](bool careful) {
    QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("careful"), careful);
  });
  for (int i = 0; i < kCommandCount; ++i) {
    if (!m_buttons[i]) continue;
    connect(m_buttons[i], &QPushButton::clicked, this,
            [this, i] { runCommand(static_cast<Command>(i)); });
  }
  offerRunActions({}, false, false);
  // The preview follows the function whose inputs were edited last.
  const auto previewOn = [this](QLineEdit* box, Function function) {
    connect(box, &QLineEdit::textEdited, this, [this, function] { previewAs(function); });
  };
  // The page shown is the function previewed.
  connect(m_functions, &QTabWidget::currentChanged, this, [this](int page) {
    if (page >= 0 && page < static_cast<int>(kPageFunctions.size()) && kPageFunctions[page])
      m_previewFunction = *kPageFunctions[page];
    // A sweep's groups are shown together.
    if (page == kDupesPage) m_results->sortByColumn(ResultModel::GroupColumn, Qt::AscendingOrder);
    schedulePreview();
  });
  connect(m_includeFolders, &QCheckBox::toggled, this, [this] { schedulePreview(); });
  connect(m_dest, &FolderField::edited, this, [this] { schedulePreview(); });
  connect(m_onClash, &QComboBox::currentIndexChanged, this, [this] { schedulePreview(); });
  connect(m_placeNamed, &QCheckBox::toggled, this, [this] { schedulePreview(); });
  connect(m_dupesBy, &QComboBox::currentIndexChanged, this, [this] { schedulePreview(); });
  connect(m_keepRule, &QComboBox::currentIndexChanged, this, [this] {
    m_keepRows.clear();  // the rule chooses again
    schedulePreview();
  });
  previewOn(m_replacement, Function::Replace);
  previewOn(m_prefix, Function::Affix);
  previewOn(m_suffix, Function::Affix);
  previewOn(m_insertText, Function::Insert);
  previewOn(m_exclusion, Function::Insert);
  connect(m_rules, &RulesPanel::rulesEdited, this, [this] { previewAs(Function::Rules); });
  connect(m_filters, &FilterBar::edited, this, [this] { schedulePreview(); });
  // The pages counted are the search's; a folder is listed by levels.
  connect(m_folder, &FolderField::edited, this, [this](bool given) {
    m_pages->setVisible(!given);
    m_depth->setVisible(given);
  });
  connect(m_keyword, &QLineEdit::textEdited, this, [this] { schedulePreview(); });
  connect(m_insertPosition, &QComboBox::currentIndexChanged, this,
          [this] { previewAs(Function::Insert); });
  connect(m_model, &ResultModel::selectionEdited, this, [this] { schedulePreview(); });
  // A counter counts in the order shown: sorting or filtering the list renumbers the preview.
  connect(m_results->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { schedulePreview(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::setCommand(Command command, std::function<void()> run) {
  m_commands[int(command)] = std::move(run);
}

QPushButton* MainWindow::button(Command command) const { return m_buttons[int(command)]; }

std::vector<QPushButton*> MainWindow::commandButtons() const {
  std::vector<QPushButton*> buttons;
  for (QPushButton* push : m_buttons)
    if (push) buttons.push_back(push);
  return buttons;
}

void MainWindow::runCommand(Command command) {
  const std::function<void()>& run = m_commands[int(command)];
  if (m_busy || !run || (m_pacer && m_pacer->closing())) return;
  // A batch never runs with a bound the user did not mean: a date or size that reads as none.
  std::string filterError;
  filter(filterError);
  if (!filterError.empty() && command != Command::Search && command != Command::Login &&
      command != Command::Undo && command != Command::Retry && command != Command::Resume) {
    status(codepage::utf8ToGbk(filterError));
    return;
  }
  const QPointer<QWidget> focus = QApplication::focusWidget();
  setBusy(true);
  m_running = command;
  m_showingWhole = false;
  m_previewPending = false;  // the run's outcomes, not a preview asked before it, show after it
  m_searchPreview.invalidate();
  if (m_pacer) m_pacer->clearStop();
  m_state.paceMode = m_careful->isChecked() ? PaceMode::Careful : PaceMode::Service;
  m_runClock.start();
  // While a delete asks, the rows and the line under them show the delete's own plan, not the
  // rename preview (whose red checks would speak of names the delete never sends).
  if (command == Command::Delete && !m_state.listing.empty()) {
    auto plan = std::make_shared<const Plan>(planDelete(m_state.listing, deleteRequest()));
    m_summary->setText(fromGbk(deleteSummary(*plan)));
    m_model->showSearchRows(std::move(plan));
  }
  emit commandStarted(command);
  run();
  setBusy(false);
  // The keyboard is back where the user left it; a search's list shows its first rows.
  if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
  if (command == Command::Search) m_results->scrollToTop();
  // A batch's outcomes stay shown until the user edits or searches again; the line under the
  // list says so instead of the plan that has run.
  if (!m_model->batch())
    refreshPreview();
  else if (!m_showingWhole)
    m_summary->setText(QStringLiteral("以上是这次的结果；修改输入或重新查找后显示预览"));
  emit commandFinished(command);
  if (m_closeConfirmed) close();
}

void MainWindow::offerRunActions(const QString& undoWhat, bool canRetry, bool canResume) {
  QPushButton* undo = m_buttons[int(Command::Undo)];
  undo->setVisible(!undoWhat.isEmpty());
  undo->setToolTip(QStringLiteral("撤销：%1").arg(undoWhat));
  m_buttons[int(Command::Retry)]->setVisible(canRetry);
  m_buttons[int(Command::Resume)]->setVisible(canResume);
}

void MainWindow::setBusy(bool busy) {
  m_busy = busy;
  for (QPushButton* push : m_buttons)
    if (push) push->setEnabled(!busy);
  m_history->setEnabled(!busy);
  m_logout->setEnabled(!busy && loggedIn());
  m_stop->setEnabled(busy);
  m_stop->setToolTip(QStringLiteral("当前请求结束后停止正在运行的操作（Esc）"));
  m_model->setCheckable(!busy);
  m_results->setFollowing(busy);
  // The inputs a running command no longer reads are off until it ends (it took them at the
  // click); the list and its view filter stay usable.
  for (QWidget* input : std::initializer_list<QWidget*>{
           m_keyword, m_pages, m_replacement, m_prefix, m_suffix, m_insertPosition, m_insertText,
           m_exclusion, m_includeFolders, m_rules, m_perTask, m_careful})
    input->setEnabled(!busy);
  for (QWidget* input : m_filters->fields()) input->setEnabled(!busy);
  for (QWidget* input : m_folder->fields()) input->setEnabled(!busy);
  m_depth->setEnabled(!busy);
  for (QPushButton* push : m_tickButtons) push->setEnabled(!busy);
  if (busy) return;
  setWindowTitle(kCaption);
  if (m_progress->maximum() == 0) {  // a search has ended
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
  } else if (!m_countsText.isEmpty()) {  // a run has ended, perhaps stopped: no time left
    m_progress->setFormat(m_countsText);
  }
  m_countsText.clear();
}

SearchRequest MainWindow::searchRequest() const {
  return {toGbk(m_keyword->text()), m_pages->value(), m_folder->folder(), m_depth->value()};
}

Filter MainWindow::filter(std::string& error) const { return m_filters->filter(error); }

void MainWindow::setFolderLister(std::function<FolderLevel(const Text& folder)> lister) {
  m_dest->setLister(lister);
  m_folder->setLister(std::move(lister));
}

void MainWindow::previewAs(Function function) {
  m_previewFunction = function;
  m_functions->setCurrentIndex(pageOf(function));
  schedulePreview();
}

void MainWindow::refreshPreview() {
  m_previewPending = false;
  if (!m_busy) showPreview();
}

void MainWindow::schedulePreview() {
  // Edits that come in one pass of the event loop (a paste, fast typing, a spin box held
  // down) make one plan, of the inputs as they are when the loop comes back.
  if (m_previewPending) return;
  m_previewPending = true;
  QTimer::singleShot(0, this, [this] {
    if (m_previewPending) refreshPreview();
  });
}

void MainWindow::showPreview() {
  if (m_state.listing.empty()) {
    m_model->showSearchRows(nullptr);
    m_summary->clear();
    m_previewLabel->clear();
    return;
  }
  if (m_functions->currentIndex() == kDupesPage) {
    auto plan = std::make_shared<const Plan>(planDupes(m_state.listing, dupesRequest()));
    m_previewLabel->setText(QStringLiteral("预览：查重"));
    m_summary->setText(fromGbk(dupesSummary(m_state.listing, *plan)));
    m_model->showSearchRows(std::move(plan));
    // Sorted by group, the groups follow the plan just made.
    if (m_results->horizontalHeader()->sortIndicatorSection() == ResultModel::GroupColumn)
      m_results->sortByColumn(ResultModel::GroupColumn,
                              m_results->horizontalHeader()->sortIndicatorOrder());
    showFilterError();
    return;
  }
  if (m_functions->currentIndex() == kPlacePage) {
    // The destination folders are listed when the run begins: what they hold shows then.
    auto plan =
        std::make_shared<const Plan>(planPlace(m_state.listing, placeRequest(Operation::Move)));
    m_previewLabel->setText(QStringLiteral("预览：移动或复制"));
    m_summary->setText(fromGbk(m_dest->folder().empty() ? codepage::utf8ToGbk("填写目标文件夹")
                                                        : placeSummary(*plan)));
    m_model->showSearchRows(std::move(plan));
    showFilterError();
    return;
  }
  if (m_functions->currentIndex() == kDeletePage) {
    auto plan = std::make_shared<const Plan>(planDelete(m_state.listing, deleteRequest()));
    m_previewLabel->setText(QStringLiteral("预览：删除"));
    m_summary->setText(fromGbk(deleteSummary(*plan)));
    m_model->showSearchRows(std::move(plan));
    showFilterError();
    return;
  }
  const RenameRequest request = renameRequest(m_previewFunction);
  auto plan = std::make_shared<const Plan>(planRename(m_state.listing, request));
  m_previewLabel->setText(previewTitle(m_previewFunction, request.rules.size()));
  m_summary->setText(fromGbk(renameSummary(*plan)));
  m_model->showSearchRows(std::move(plan));
  showFilterError();
}

void MainWindow::showFilterError() {
  // A bound that reads as none is said where the plan's summary is, until it is mended.
  std::string error;
  filter(error);
  if (!error.empty()) m_summary->setText(QString::fromStdString(error));
}

void MainWindow::listingCleared() {
  m_keepRows.clear();
  m_model->showSearchRows(nullptr);
  m_summary->clear();
  m_previewLabel->clear();
}

void MainWindow::batchStarted(std::shared_ptr<const Batch> batch) {
  m_keepRows.clear();  // they named rows of the listing the run now changes
  const Plan& plan = batch->plan;
  m_previewLabel->setText(QStringLiteral("本次操作："));
  if (plan.grouped) {
    m_previewLabel->setText(QStringLiteral("本次操作："));
    m_summary->setText(fromGbk(dupesSummary(batch->listing, plan)));
    m_model->showBatch(std::move(batch));
    return;
  }
  m_summary->setText(fromGbk(plan.operation == Operation::Rename   ? renameSummary(plan)
                             : plan.operation == Operation::Delete ? deleteSummary(plan)
                             : placesRows(plan.operation)          ? placeSummary(plan)
                                                                   : restoreSummary(plan)));
  m_model->showBatch(std::move(batch));
}

void MainWindow::showWholeRun(std::shared_ptr<const Batch> batch) {
  if (!batch) return;
  const RunCounts whole = countsOf(batch->run);
  m_model->showBatch(std::move(batch));
  m_showingWhole = true;
  m_previewLabel->setText(QStringLiteral("整个操作："));
  counts(whole);
  setWindowTitle(kCaption);
  m_summary->setText(QStringLiteral("以上是整个操作的结果；修改输入或重新查找后显示预览"));
}

void MainWindow::rowsAdded(std::size_t first, std::size_t count) {
  m_model->rowsAppended(first, count);
  m_results->followRow(first + count - 1);
  // While a search lists page after page the preview follows, at most four times a second, so
  // that the new names can be read before the last page.
  if (m_busy && m_running == Command::Search &&
      (!m_searchPreview.isValid() || m_searchPreview.elapsed() >= 250)) {
    showPreview();
    m_searchPreview.start();
  }
}

void MainWindow::rowsChanged(std::size_t first, std::size_t last) {
  m_model->rowsChanged(first, last);
  if (first == last) m_results->followRow(first + 4);  // the row four below the current one
}

void MainWindow::counts(const RunCounts& counts) {
  if (counts.total == 0) {  // a search: rows listed so far
    m_foundCount->setText(grouped(counts.done));
    m_progress->setRange(0, 0);
    m_progress->setFormat(fromGbk(searchCountsText(counts)));
    return;
  }
  // The bar fills with the rows whose outcome is final; its text names every row's standing,
  // the parts adding up to the whole.
  m_successCount->setText(grouped(counts.succeeded));
  m_progress->setRange(0, static_cast<int>(counts.total));
  m_progress->setValue(static_cast<int>(counts.done));
  QString text = fromGbk(countsText(counts));
  m_countsText = text;
  // Time left: the rows still waiting at the pace the rows with an outcome came.
  if (const std::optional<long long> left =
          secondsLeft(counts, static_cast<double>(m_runClock.elapsed()) / 1000.0))
    text += QStringLiteral("，剩余约 ") + fromGbk(durationText(*left));
  m_progress->setFormat(text);
  const int percent = static_cast<int>(100 * counts.done / counts.total);
  setWindowTitle(QStringLiteral("%1% - ").arg(percent) + kCaption);
}

void MainWindow::status(const Text& text) {
  m_countdownTimer->stop();
  m_statusLabel->setText(fromGbk(text));
}

void MainWindow::countdown(const Text& before, int seconds, const Text& after) {
  m_countdownBefore = fromGbk(before);
  m_countdownAfter = fromGbk(after);
  m_countdownSeconds = seconds;
  m_countdownClock.start();
  showCountdown();
  m_countdownTimer->start();
}

void MainWindow::showCountdown() {
  const qint64 left = m_countdownSeconds - m_countdownClock.elapsed() / 1000;
  m_statusLabel->setText(m_countdownBefore + QString::number(std::max<qint64>(left, 0)) +
                         m_countdownAfter);
  if (left <= 0) m_countdownTimer->stop();
}

bool MainWindow::loggedIn() const {
  return m_state.session != Session::None || !m_state.sessionValues.userName.empty();
}

void MainWindow::sessionChanged() {
  m_welcome->setText(loggedIn() ? fromGbk(m_state.sessionValues.userName)
                                : QStringLiteral("点击上方登录"));
  m_logout->setEnabled(!m_busy && loggedIn());
}

QString MainWindow::settingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/window.ini");
}

void MainWindow::openOnScreen() {
  // The room the screen has, less what the frame is likely to take (the frame is known only
  // once shown; showEvent then moves the window whole into the room).
  const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 728);
  const QSize frame(16, 40);
  const QSize size = firstSize(room, frame, minimumSizeHint());
  resize(size);
  move(room.left() + (room.width() - size.width() - frame.width()) / 2,
       room.top() + (room.height() - size.height() - frame.height()) / 2);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once shown the frame is known: a window not placed by the user before takes the screen's
  // room, frame and all (smaller or larger than first guessed); any window is moved into it.
  const bool first = !m_placed;
  m_placed = true;
  QTimer::singleShot(0, this, [this, first] {
    if (!screen()) return;
    const QRect room = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    if (first) {
      resize(firstSize(room, frame, minimumSize()));
    } else if (!room.contains(frameGeometry())) {
      resize(size().boundedTo(room.size() - frame).expandedTo(minimumSize()));
    }
    const QRect now = frameGeometry();
    if (room.contains(now) && !first) return;
    move(first ? room.left() + (room.width() - now.width()) / 2
               : std::clamp(now.left(), room.left(),
                            std::max(room.left(), room.right() + 1 - now.width())),
         first ? room.top() + (room.height() - now.height()) / 2
               : std::clamp(now.top(), room.top(),
                            std::max(room.top(), room.bottom() + 1 - now.height())));
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!m_busy || !m_pacer || m_pacer->closing()) {
    QSettings(settingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("geometry"), saveGeometry());
    event->accept();
    return;
  }
  event->ignore();
  if (m_closeConfirmed) return;  // already stopping
  const int answer = m_dialogs.messageBox(
      QStringLiteral("批量操作正在进行。停止并退出吗？\n当前请求结束后停止；未完成的部分"
                     "记录在操作记录中，下次可以继续。"),
      ui::box::kYesNo | ui::box::kQuestionIcon | ui::box::kSecondButtonDefault,
      QStringLiteral("退出"), this);
  if (answer != ui::box::kYesAnswer) return;
  // The command stops after its current request, records where it stopped, and the window
  // closes once it has unwound. A request that takes longer than a few seconds is given up:
  // its outcome is then unknown, and the journal keeps it for resume to settle.
  m_closeConfirmed = true;
  m_pacer->requestStop();
  QTimer::singleShot(3000, this, [this] {
    if (m_busy && m_pacer) m_pacer->beginClosing();
  });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && m_busy && m_pacer) {
    if (m_stop->isEnabled()) m_stop->click();  // as the button: once stops, twice gives up
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace netdisk
