#include "app/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "app/elided_label.h"
#include "app/qt_shell.h"
#include "app/result_list.h"

namespace netdisk {
namespace {

QFrame* frame(QWidget* parent, const char* name, QRect place) {
  auto* box = new QFrame(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setFrameShape(QFrame::StyledPanel);
  box->setFrameShadow(QFrame::Sunken);
  box->setGeometry(place);
  return box;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QRect place,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* caption = new QLabel(QString::fromUtf8(text), parent);
  caption->setObjectName(QString::fromUtf8(name));
  caption->setGeometry(place);
  caption->setAlignment(alignment);
  caption->setTextFormat(Qt::PlainText);
  return caption;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect place, const char* start = "") {
  auto* box = new QLineEdit(QString::fromUtf8(start), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  return box;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* text, QRect place) {
  auto* push = new QPushButton(QString::fromUtf8(text), parent);
  push->setObjectName(QString::fromUtf8(name));
  push->setGeometry(place);
  return push;
}

}  // namespace

const QString MainWindow::kCaption = QStringLiteral("netdisk-batch 网盘批量改名");

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("主窗口"));
  setWindowTitle(kCaption);
  setFixedSize(951, 438);
  buildLeftColumn();
  buildMiddleColumn();
  m_results = new ResultList(this);
  m_results->setObjectName(QStringLiteral("超级列表框1"));
  m_results->setGeometry(404, 10, 537, 384);
  for (int i = 0; i < kCommandCount; ++i) {
    connect(m_buttons[i], &QPushButton::clicked, this,
            [this, i] { runCommand(static_cast<Command>(i)); });
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLeftColumn() {
  QFrame* login = frame(this, "分组框2", {8, 8, 130, 92});
  m_buttons[int(Command::Login)] = pushButton(login, "登录按钮1", "百度登录", {14, 10, 102, 32});
  // A long user name is cut with "…" and shown whole in the tool tip.
  auto* welcome = new ElidedLabel(QStringLiteral("点击上方登录"), login);
  welcome->setObjectName(QStringLiteral("标签_欢迎"));
  welcome->setGeometry(4, 52, 122, 30);
  welcome->setAlignment(Qt::AlignCenter);
  welcome->setTextFormat(Qt::PlainText);

  QFrame* count = frame(this, "分组框3", {8, 108, 130, 100});
  label(count, "标签3", "查找结果数量：", {8, 6, 118, 22});
  QLineEdit* resultCount = edit(count, "数量编辑框3", {8, 32, 114, 26}, "*");
  label(count, "标签4", "提示：最多2000", {8, 66, 118, 22});

  QFrame* success = frame(this, "分组框4", {8, 216, 130, 72});
  label(success, "标签7", "成功数量：", {8, 6, 118, 22});
  QLineEdit* successCount = edit(success, "编辑框成功数量", {8, 34, 114, 26}, "*");
  // The counters are written by the commands only; centred so a short number reads well.
  for (QLineEdit* counter : {resultCount, successCount}) {
    counter->setEnabled(false);
    counter->setAlignment(Qt::AlignCenter);
    counter->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: rgb(48, 48, 48); }"));
  }

  QLabel* status = label(this, "标签提示", "提示信息！", {8, 296, 130, 56}, Qt::AlignCenter);
  status->setWordWrap(true);

  // The delete command's scratch buffer: never shown, and long enough for any file list.
  QLineEdit* buffer = edit(this, "编辑框删除", {8, 296, 130, 24});
  buffer->setMaxLength(std::numeric_limits<int>::max());
  buffer->hide();

  m_stop = pushButton(this, "停止按钮", "停止", {8, 362, 130, 32});
  m_stop->setToolTip(QStringLiteral("当前请求结束后停止正在运行的操作"));
  m_stop->setEnabled(false);
  connect(m_stop, &QPushButton::clicked, this, [this] {
    if (m_shell) m_shell->requestStop();
    m_stop->setEnabled(false);
  });
}

void MainWindow::buildMiddleColumn() {
  QFrame* commands = frame(this, "分组框1", {146, 8, 250, 420});
  label(commands, "标签1", "查找内容：", {10, 12, 72, 26});
  edit(commands, "查找编辑框", {84, 12, 156, 26});
  edit(commands, "编辑框1", {10, 46, 66, 30})->setPlaceholderText(QStringLiteral("页数"));
  m_buttons[int(Command::Search)] = pushButton(commands, "查找按钮2", "1.查找", {84, 46, 156, 30});

  label(commands, "标签2", "替换为：", {10, 92, 72, 26});
  edit(commands, "替换编辑框", {84, 92, 156, 26});
  m_buttons[int(Command::Replace)] =
      pushButton(commands, "替换按钮3", "功能一.替换", {84, 126, 156, 30});

  QFrame* affix = frame(commands, "分组框5", {10, 168, 230, 70});
  label(affix, "标签5", "添加前缀：", {8, 6, 72, 26});
  edit(affix, "编辑框前缀", {80, 6, 142, 26});
  label(affix, "标签6", "添加后缀：", {8, 38, 72, 26});
  edit(affix, "编辑框后缀", {80, 38, 142, 26});
  m_buttons[int(Command::Affix)] =
      pushButton(commands, "按钮添加前后缀", "功能二：添加", {84, 246, 156, 30});

  m_insertPosition = new QComboBox(commands);
  m_insertPosition->setObjectName(QStringLiteral("组合框前后插入"));
  m_insertPosition->addItems({QStringLiteral("在前插入"), QStringLiteral("在后插入")});
  m_insertPosition->setCurrentIndex(0);
  m_insertPosition->setEditable(false);
  m_insertPosition->setGeometry(10, 290, 96, 28);
  edit(commands, "编辑框前后插入", {112, 290, 128, 28})
      ->setPlaceholderText(QStringLiteral("插入的文字"));
  edit(commands, "编辑框排除", {10, 326, 126, 28})->setPlaceholderText(QStringLiteral("排除"));
  m_buttons[int(Command::Insert)] =
      pushButton(commands, "按钮前后插入", "功能三：插入", {142, 326, 98, 30});

  m_buttons[int(Command::Delete)] =
      pushButton(commands, "按钮删除", "功能四：删除查找到的文件", {10, 372, 230, 34});
}

void MainWindow::setCommand(Command command, std::function<void()> run) {
  m_commands[int(command)] = std::move(run);
}

QPushButton* MainWindow::button(Command command) const { return m_buttons[int(command)]; }

void MainWindow::runCommand(Command command) {
  const std::function<void()>& run = m_commands[int(command)];
  if (m_busy || !run || (m_shell && m_shell->closing())) return;
  setBusy(true);
  if (m_shell) m_shell->clearStop();
  emit commandStarted(command);
  run();
  setBusy(false);
  emit commandFinished(command);
}

void MainWindow::setBusy(bool busy) {
  m_busy = busy;
  for (QPushButton* push : m_buttons) push->setEnabled(!busy);
  m_stop->setEnabled(busy);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A waiting command leaves its waits, its request is aborted, and it unwinds.
  if (m_busy && m_shell) m_shell->beginClosing();
  event->accept();
}

}  // namespace netdisk
