/*
 * Shows the recorded runs of one folder in a single-selection table and turns the selected run
 * into a request or a CSV file. reload() reads the folder into the model and selects the first
 * row. Each change of the current row calls updateButtons, which asks actionsFor, against all runs
 * shown, whether undo, retry and resume apply. Those three actions are not carried out here: the
 * dialog accepts itself and emits actionRequested with the run's id, leaving the work to whoever
 * listens. Export writes the run's CSV to a file the user picks through the Dialogs object.
 */
#include "app/history_window.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include "app/gbk_text.h"
#include "batch/run_actions.h"
#include "batch/run_texts.h"
#include "journal/run_export.h"
#include "journal/run_reader.h"
#include "ui/box_style.h"
#include "ui/dialogs.h"

namespace netdisk {
namespace {

QPushButton* named(QPushButton* button, const char* name) {
  button->setObjectName(QString::fromUtf8(name));
  return button;
}

// A file name to read: "操作记录 2026-12-14 0315 替换.csv".
QString exportName(const RecordedRun& run) {
  // The first 16 characters drop the seconds, and removing the colon keeps it out of the file
  // name: a time of 09:05:30 ends up as 0905.
  QString when = QString::fromStdString(localTimeText(run.header.started));  // yyyy-MM-dd HH:mm:ss
  when = when.left(16).remove(u':');
  return QStringLiteral("操作记录 %1 %2.csv")
      .arg(when, QString::fromStdString(kindText(run.header.kind)));
}

}  // namespace

HistoryWindow::HistoryWindow(std::string folder, ui::Dialogs& dialogs, QWidget* owner)
    : QDialog(owner), m_folder(std::move(folder)), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("操作记录窗口"));
  setWindowTitle(QStringLiteral("操作记录"));
  resize(820, 420);
  auto* layout = new QVBoxLayout(this);
  m_model = new HistoryModel(this);
  m_table = new QTableView(this);
  m_table->setObjectName(QStringLiteral("操作记录列表"));
  m_table->setModel(m_model);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  // Each column as wide as its texts; the run's description takes the room that is left, so
  // that a maximized window spreads no column wide.
  QHeaderView* header = m_table->horizontalHeader();
  // Every section is set to fit its contents first, and then the run column alone is set to
  // stretch; with last-section stretching off, the account column takes no spare width.
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(HistoryModel::RunColumn, QHeaderView::Stretch);
  header->setStretchLastSection(false);
  m_table->setTextElideMode(Qt::ElideMiddle);
  layout->addWidget(m_table, 1);

  auto* buttons = new QHBoxLayout;
  m_undo = named(new QPushButton(QStringLiteral("撤销")), "撤销记录按钮");
  m_retry = named(new QPushButton(QStringLiteral("重试失败项")), "重试记录按钮");
  m_resume = named(new QPushButton(QStringLiteral("继续")), "继续记录按钮");
  m_export = named(new QPushButton(QStringLiteral("导出 CSV")), "导出记录按钮");
  m_undo->setToolTip(
      QStringLiteral("撤销这次操作：改名的文件改回原来的名字，删除的文件从回收站还原"));
  m_retry->setToolTip(QStringLiteral("把这次失败的文件用同样的新名字再发送一次"));
  m_resume->setToolTip(QStringLiteral("继续这次未完成的操作；结果不明的文件先确认，不会改名两次"));
  for (QPushButton* button : {m_undo, m_retry, m_resume, m_export}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  // The id is read before accept() closes the window, and a click with no current row does
  // nothing. Listeners get the id string, not a pointer into the model's runs.
  const auto request = [this](Action action) {
    const std::string id = selectedId();
    if (id.empty()) return;
    accept();
    emit actionRequested(action, id);
  };
  connect(m_undo, &QPushButton::clicked, this, [request] { request(Action::Undo); });
  connect(m_retry, &QPushButton::clicked, this, [request] { request(Action::Retry); });
  connect(m_resume, &QPushButton::clicked, this, [request] { request(Action::Resume); });
  connect(m_export, &QPushButton::clicked, this, &HistoryWindow::exportSelected);
  // The buttons follow the current row, the same index selectedRun reads, so they always match the
  // run an action would use.
  connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &HistoryWindow::updateButtons);
  reload();
}

void HistoryWindow::reload() {
  m_model->setRuns(listRuns(m_folder));
  if (m_model->rowCount() > 0) m_table->selectRow(0);
  // Called even when the list is empty, so that every button is disabled when there is no row.
  updateButtons();
}

const RecordedRun* HistoryWindow::selectedRun() const {
  // With no current row the index is invalid and its row is -1, which run() turns into null.
  return m_model->run(m_table->currentIndex().row());
}

std::string HistoryWindow::selectedId() const {
  const RecordedRun* run = selectedRun();
  return run ? run->header.id : std::string();
}

void HistoryWindow::selectRun(int row) { m_table->selectRow(row); }

void HistoryWindow::updateButtons() {
  const RecordedRun* run = selectedRun();
  // With no run, a default RunActions has an empty undoneBy, so the plain undo tooltip is set
  // below.
  const RunActions actions = run ? actionsFor(*run, m_model->runs()) : RunActions{};
  m_undo->setEnabled(run && actions.canUndo());
  m_retry->setEnabled(run && actions.canRetry());
  m_resume->setEnabled(run && actions.canResume());
  // When another run has already undone this one, the tooltip tells the user to undo that undo
  // instead.
  m_undo->setToolTip(
      !actions.undoneBy.empty()
          ? QStringLiteral("这次操作已经撤销过，不再撤销（要恢复，请撤销那次撤销）")
          : QStringLiteral("撤销这次操作：改名的文件改回原来的名字，删除的文件从回收站还原"));
  m_export->setEnabled(run != nullptr);
}

void HistoryWindow::exportSelected() {
  const RecordedRun* run = selectedRun();
  if (!run) return;
  // The suggested path is the user's documents folder joined with exportName; an empty answer
  // means the dialog was cancelled.
  const QString file = m_dialogs.saveFileName(
      this, QStringLiteral("导出 CSV"),
      QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
          .filePath(exportName(*run)),
      QStringLiteral("CSV (*.csv)"));
  if (file.isEmpty()) return;
  QFile out(file);
  const std::string csv = exportCsv(*run);
  // A short write counts as a failure, the same as a failed open: either way a single warning
  // names the file with native separators.
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size())) {
    m_dialogs.messageBox(QStringLiteral("无法写入 ") + QDir::toNativeSeparators(file),
                         ui::box::kWarningIcon, QStringLiteral("导出 CSV"), this);
    return;
  }
  // On success the message gives the run's row count, digits grouped, and the path written.
  m_dialogs.messageBox(QStringLiteral("已导出 %1 行到 %2")
                           .arg(QString::fromStdString(groupedNumber(run->rows.size())),
                                QDir::toNativeSeparators(file)),
                       ui::box::kInformationIcon, QStringLiteral("导出 CSV"), this);
}

}  // namespace netdisk
