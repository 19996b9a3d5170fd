#include "app/history_window.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gbk_text.h"
#include "journal/run_export.h"
#include "journal/run_reader.h"
#include "ui/box_style.h"
#include "ui/message_box.h"

namespace netdisk {
namespace {

std::function<QString()>& exportSeam() {
  static std::function<QString()> seam;
  return seam;
}

QString kindText(const std::string& kind) {
  if (kind == "replace") return QStringLiteral("替换");
  if (kind == "affix") return QStringLiteral("添加前后缀");
  if (kind == "insert") return QStringLiteral("插入");
  if (kind == "delete") return QStringLiteral("删除");
  if (kind == "undo") return QStringLiteral("撤销");
  if (kind == "retry") return QStringLiteral("重试失败项");
  return QString::fromStdString(kind);
}

QString localTime(const std::string& iso) {
  const QDateTime time = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : QString::fromStdString(iso);
}

QPushButton* named(QPushButton* button, const char* name) {
  button->setObjectName(QString::fromUtf8(name));
  return button;
}

}  // namespace

QString describeRun(const RecordedRun& run) {
  const RenameRequest& r = run.header.rename;
  QString inputs;
  if (run.header.kind == "replace") {
    inputs = QStringLiteral("“%1”→“%2”").arg(fromGbk(r.search), fromGbk(r.replacement));
  } else if (run.header.kind == "affix") {
    inputs = QStringLiteral("前缀“%1” 后缀“%2”").arg(fromGbk(r.prefix), fromGbk(r.suffix));
  } else if (run.header.kind == "insert") {
    inputs =
        QStringLiteral("在“%1”%2插入“%3”")
            .arg(fromGbk(r.search),
                 r.position == InsertPosition::Before ? QStringLiteral("前") : QStringLiteral("后"),
                 fromGbk(r.insertText));
  } else if (run.header.kind == "delete") {
    inputs = QStringLiteral("“%1”").arg(fromGbk(run.header.keyword));
  }
  return inputs.isEmpty() ? kindText(run.header.kind) : kindText(run.header.kind) + u' ' + inputs;
}

HistoryWindow::HistoryWindow(std::string folder, QWidget* owner)
    : QDialog(owner), m_folder(std::move(folder)) {
  setObjectName(QStringLiteral("操作记录窗口"));
  setWindowTitle(QStringLiteral("操作记录"));
  resize(820, 420);
  auto* layout = new QVBoxLayout(this);
  m_table = new QTableWidget(0, 5, this);
  m_table->setObjectName(QStringLiteral("操作记录列表"));
  m_table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("操作"),
                                      QStringLiteral("文件数"), QStringLiteral("结果"),
                                      QStringLiteral("状态")});
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setColumnWidth(0, 150);
  m_table->setColumnWidth(1, 300);
  m_table->setColumnWidth(2, 60);
  m_table->setColumnWidth(3, 180);
  layout->addWidget(m_table, 1);

  auto* buttons = new QHBoxLayout;
  m_undo = named(new QPushButton(QStringLiteral("撤销")), "撤销记录按钮");
  m_retry = named(new QPushButton(QStringLiteral("重试失败项")), "重试记录按钮");
  m_resume = named(new QPushButton(QStringLiteral("继续")), "继续记录按钮");
  m_export = named(new QPushButton(QStringLiteral("导出 CSV")), "导出记录按钮");
  m_undo->setToolTip(QStringLiteral("把这次改名成功的文件改回原来的名字（删除不能撤销）"));
  m_retry->setToolTip(QStringLiteral("把这次失败的文件用同样的新名字再发送一次"));
  m_resume->setToolTip(QStringLiteral("继续这次未完成的操作；结果不明的文件先确认，不会改名两次"));
  for (QPushButton* button : {m_undo, m_retry, m_resume, m_export}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);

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
  connect(m_table, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::updateButtons);
  reload();
}

void HistoryWindow::reload() {
  m_runs = listRuns(m_folder);
  m_table->setRowCount(static_cast<int>(m_runs.size()));
  for (int i = 0; i < static_cast<int>(m_runs.size()); ++i) {
    const RecordedRun& run = m_runs[static_cast<size_t>(i)];
    const QString result = QStringLiteral("成功 %1，失败 %2，跳过 %3")
                               .arg(run.count(RowStatus::Success))
                               .arg(run.count(RowStatus::Failed))
                               .arg(run.count(RowStatus::Skipped));
    const QString cells[] = {localTime(run.header.started), describeRun(run),
                             QString::number(run.rows.size()), result,
                             run.ended() ? QStringLiteral("已完成") : QStringLiteral("未完成")};
    for (int column = 0; column < 5; ++column)
      m_table->setItem(i, column, new QTableWidgetItem(cells[column]));
  }
  if (!m_runs.empty()) m_table->selectRow(0);
  updateButtons();
}

std::string HistoryWindow::selectedId() const {
  const int row = m_table->currentRow();
  if (row < 0 || row >= static_cast<int>(m_runs.size())) return {};
  return m_runs[static_cast<size_t>(row)].header.id;
}

void HistoryWindow::selectRun(int row) { m_table->selectRow(row); }

void HistoryWindow::updateButtons() {
  const int row = m_table->currentRow();
  const RecordedRun* run = row >= 0 && row < static_cast<int>(m_runs.size())
                               ? &m_runs[static_cast<size_t>(row)]
                               : nullptr;
  m_undo->setEnabled(run && run->header.operation == Operation::Rename &&
                     run->count(RowStatus::Success) > 0);
  m_retry->setEnabled(run && run->count(RowStatus::Failed) > 0);
  m_resume->setEnabled(run && !run->ended());
  m_export->setEnabled(run != nullptr);
}

void HistoryWindow::exportSelected() {
  const int row = m_table->currentRow();
  if (row < 0 || row >= static_cast<int>(m_runs.size())) return;
  const QString file =
      exportSeam() ? exportSeam()()
                   : QFileDialog::getSaveFileName(
                         this, QStringLiteral("导出 CSV"),
                         QString::fromStdString(m_runs[static_cast<size_t>(row)].header.id) +
                             QStringLiteral(".csv"),
                         QStringLiteral("CSV (*.csv)"));
  if (file.isEmpty()) return;
  QFile out(file);
  const std::string csv = exportCsv(m_runs[static_cast<size_t>(row)]);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size())) {
    ui::ownerMessageBox(QStringLiteral("无法写入 ") + file, ui::box::kWarningIcon,
                        QStringLiteral("导出 CSV"), this);
  }
}

void HistoryWindow::setExportFileSeam(std::function<QString()> seam) {
  exportSeam() = std::move(seam);
}

}  // namespace netdisk
