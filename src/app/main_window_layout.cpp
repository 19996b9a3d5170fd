// The main window's controls and their layout.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/changed_name_delegate.h"
#include "app/elided_label.h"
#include "app/filter_bar.h"
#include "app/fitted_scroll_area.h"
#include "app/focus_ring.h"
#include "app/folder_field.h"
#include "app/legend_label.h"
#include "app/main_window.h"
#include "app/qt_ports.h"
#include "app/result_list.h"
#include "app/result_model.h"
#include "app/rules_panel.h"

namespace netdisk {
namespace {

// Sets the Qt object name and hands back the same pointer with its own type, so a widget can be
// made, named and kept in a typed member in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// Builds a sunken, styled panel that serves as a group box around a row of controls.
QFrame* frame(const char* name) {
  auto* box = named(new QFrame, name);
  box->setFrameShape(QFrame::StyledPanel);
  box->setFrameShadow(QFrame::Sunken);
  return box;
}

// Labels are plain text, so a caption is never read as rich text even if it holds markup
// characters.
QLabel* label(const char* name, const char* text) {
  auto* caption = named(new QLabel(QString::fromUtf8(text)), name);
  caption->setTextFormat(Qt::PlainText);
  return caption;
}

// A null `tip` leaves the tool tip unset; `start` is the box's initial text and defaults to empty.
QLineEdit* edit(const char* name, const char* tip = nullptr, const char* start = "") {
  auto* box = named(new QLineEdit(QString::fromUtf8(start)), name);
  if (tip) box->setToolTip(QString::fromUtf8(tip));
  return box;
}

QPushButton* pushButton(const char* name, const char* text) {
  return named(new QPushButton(QString::fromUtf8(text)), name);
}

// A counter box: written by the commands only, centred so a short number reads well.
QLineEdit* counter(const char* name) {
  // The box starts with "*" as its text until a command writes a count. Being disabled keeps the
  // user from typing in it; the style sheet then keeps its text dark instead of greyed. The width
  // fits "000 000" plus 16 px of frame and padding.
  QLineEdit* box = edit(name, nullptr, "*");
  box->setEnabled(false);
  box->setAlignment(Qt::AlignCenter);
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000 000")) + 16);
  box->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: rgb(48, 48, 48); }"));
  return box;
}

}  // namespace

// Builds the top row: a login panel, the found-count panel, a stretch, then the history button.
// The login button is stored at its Command's index in m_buttons, the array that button() and
// commandButtons() read.
QWidget* MainWindow::buildTopBar() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);

  QFrame* login = frame("分组框2");
  auto* loginLayout = new QHBoxLayout(login);
  loginLayout->setContentsMargins(4, 2, 4, 2);
  m_buttons[int(Command::Login)] = pushButton("登录按钮1", "百度登录");
  loginLayout->addWidget(m_buttons[int(Command::Login)]);
  // A long user name is cut with "…" and shown whole in the tool tip.
  m_welcome = named(new ElidedLabel(QStringLiteral("点击上方登录")), "标签_欢迎");
  m_welcome->setAlignment(Qt::AlignCenter);
  m_welcome->setTextFormat(Qt::PlainText);
  // The welcome label is at least as wide as its first text plus 8 px, and at most three times
  // that. For example, a first text 72 px wide gives a range of 80 to 240 px, so a long user name
  // is elided instead of widening the bar.
  m_welcome->setMinimumWidth(m_welcome->fontMetrics().horizontalAdvance(m_welcome->text()) + 8);
  m_welcome->setMaximumWidth(3 * m_welcome->minimumWidth());
  loginLayout->addWidget(m_welcome, 1);
  m_logout = pushButton("退出登录按钮", "退出登录");
  m_logout->setToolTip(QStringLiteral("忘记这台电脑上保存的登录（浏览器和程序里的都删除）"));
  m_logout->setEnabled(false);  // until a login
  // The click is only forwarded as the logoutRequested signal; the window itself forgets nothing.
  connect(m_logout, &QPushButton::clicked, this, &MainWindow::logoutRequested);
  loginLayout->addWidget(m_logout);
  layout->addWidget(login);

  QFrame* count = frame("分组框3");
  auto* countLayout = new QHBoxLayout(count);
  countLayout->setContentsMargins(6, 2, 6, 2);
  countLayout->addWidget(label("标签3", "查找结果数量："));
  m_foundCount = counter("数量编辑框3");
  countLayout->addWidget(m_foundCount);
  QLabel* hint = label("标签4", "提示：页数为“全部”时列出所有结果");
  hint->setStyleSheet(QStringLiteral("color: rgb(96, 96, 96);"));
  countLayout->addWidget(hint);
  layout->addWidget(count);
  // The stretch pushes the history button to the right edge.
  layout->addStretch(1);

  m_history = pushButton("操作记录按钮", "操作记录");
  m_history->setToolTip(QStringLiteral("以前的批量操作：撤销、重试失败项、继续未完成的、导出 CSV"));
  connect(m_history, &QPushButton::clicked, this, &MainWindow::historyRequested);
  layout->addWidget(m_history);
  return bar;
}

// Builds the bottom row: the success counter, the status label that takes the spare width, the
// stop button, and then the Undo, Retry and Resume buttons.
QWidget* MainWindow::buildStatusBar() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);

  QFrame* success = frame("分组框4");
  auto* successLayout = new QHBoxLayout(success);
  successLayout->setContentsMargins(6, 2, 6, 2);
  successLayout->addWidget(label("标签7", "成功数量："));
  m_successCount = counter("编辑框成功数量");
  successLayout->addWidget(m_successCount);
  layout->addWidget(success);

  // One line; a text longer than the line is cut with "…" and whole in its tool tip.
  m_statusLabel = named(new ElidedLabel(QStringLiteral("提示信息！")), "标签提示");
  m_statusLabel->setTextFormat(Qt::PlainText);
  // With a minimum width of 1 the label can shrink almost to nothing, so a long status is elided
  // rather than forcing the window wider.
  m_statusLabel->setMinimumWidth(1);
  layout->addWidget(m_statusLabel, 1);

  m_stop = pushButton("停止按钮", "停止");
  m_stop->setToolTip(QStringLiteral("当前请求结束后停止正在运行的操作（Esc）"));
  // The stop button starts disabled, since no command is running when the window is built.
  m_stop->setEnabled(false);
  connect(m_stop, &QPushButton::clicked, this, [this] {
    // The first click stops after the request under way; a second gives that request up too.
    const bool again = m_pacer && m_pacer->stopRequested();
    if (m_pacer) m_pacer->requestStop();
    m_stop->setEnabled(!again);
    if (!again)
      m_stop->setToolTip(QStringLiteral("再按一次：不再等待已发送的任务结束（其结果待核对）"));
  });
  layout->addWidget(m_stop);

  // The run that just ended can be taken back or its failures sent again, here or later from
  // the history.
  m_buttons[int(Command::Undo)] = pushButton("撤销按钮", "撤销");
  m_buttons[int(Command::Undo)]->setToolTip(
      QStringLiteral("撤销刚才的操作：改名的文件改回原来的名字，删除的文件从回收站还原"));
  m_buttons[int(Command::Retry)] = pushButton("重试失败项按钮", "重试失败项");
  m_buttons[int(Command::Retry)]->setToolTip(
      QStringLiteral("把刚才失败的文件用同样的新名字再发送一次"));
  m_buttons[int(Command::Resume)] = pushButton("继续按钮", "继续");
  m_buttons[int(Command::Resume)]->setToolTip(
      QStringLiteral("继续刚才未完成的操作；结果不明的文件先确认，不会改名两次"));
  for (const Command command : {Command::Undo, Command::Retry, Command::Resume})
    layout->addWidget(m_buttons[int(command)]);
  return bar;
}

// Builds the left column: the search inputs, a tab page per function, and the send options, all
// wrapped in a scroll area. This method creates m_rules, which buildListColumn then uses, so it
// has to run first.
QWidget* MainWindow::buildFunctions() {
  QFrame* commands = frame("分组框1");
  auto* column = new QVBoxLayout(commands);
  column->setContentsMargins(6, 6, 6, 6);

  auto* search = new QGridLayout;
  search->addWidget(label("标签1", "查找内容："), 0, 0);
  m_keyword = edit("查找编辑框", "要查找的文字；也是“替换”和“插入”所找的文字");
  m_keyword->setPlaceholderText(QStringLiteral("文件名中的文字"));
  search->addWidget(m_keyword, 0, 1);
  search->addWidget(label("标签文件夹", "文件夹："), 1, 0);
  m_folder = named(new FolderField, "文件夹栏");
  search->addWidget(m_folder, 1, 1);
  m_pages = named(new QSpinBox, "编辑框1");
  // The minimum of 0 shows the special text 全部 instead of a number; 3, for example, shows "3 页".
  m_pages->setRange(0, 10000);
  m_pages->setSpecialValueText(QStringLiteral("全部"));
  m_pages->setSuffix(QStringLiteral(" 页"));
  m_pages->setToolTip(QStringLiteral("要取的结果页数（每页 100 个）；“全部”取到没有更多结果为止"));
  // A folder is listed by levels, the search by pages: the box that counts is shown.
  m_depth = named(new QSpinBox, "层数框");
  // Likewise, 0 shows 全部层; 1, for example, shows "1 层".
  m_depth->setRange(0, 999);
  m_depth->setSpecialValueText(QStringLiteral("全部层"));
  m_depth->setSuffix(QStringLiteral(" 层"));
  m_depth->setToolTip(
      QStringLiteral("列出文件夹的几层：1 层只列出它自己的文件和文件夹；“全部层”列出整个文件夹树"));
  // The depth box starts hidden, so the page box is the one shown at first.
  m_depth->hide();
  auto* counts = new QHBoxLayout;
  counts->addWidget(m_pages);
  counts->addWidget(m_depth);
  // Both count boxes share one grid cell, to the left of the search button.
  search->addLayout(counts, 2, 0);
  m_buttons[int(Command::Search)] = pushButton("查找按钮2", "1.查找");
  search->addWidget(m_buttons[int(Command::Search)], 2, 1);
  column->addLayout(search);

  // One page per function; the preview follows the page shown.
  m_functions = named(new QTabWidget, "功能页");
  m_functions->setDocumentMode(true);
  // Seven pages: where the column is too narrow for every tab, the tabs scroll.
  m_functions->setUsesScrollButtons(true);
  // Each page puts its content above a stretch, so the controls sit at the top of the tab. The
  // tabs are added in the order below, so index 0 is 替换, followed by 添加, 插入, 删除, 规则, 移动 and 查重 at
  // index 6.
  const auto page = [this](QLayout* content, const char* title, const char* tip) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(content);
    layout->addStretch(1);
    const int index = m_functions->addTab(widget, QString::fromUtf8(title));
    m_functions->setTabToolTip(index, QString::fromUtf8(tip));
  };

  auto* replace = new QGridLayout;
  replace->addWidget(label("标签2", "替换为："), 0, 0);
  m_replacement = edit("替换编辑框", "把文件名中的查找内容替换成这段文字（可以为空）");
  m_replacement->setPlaceholderText(QStringLiteral("新文字（空：删去查找内容）"));
  replace->addWidget(m_replacement, 0, 1);
  m_buttons[int(Command::Replace)] = pushButton("替换按钮3", "功能一.替换");
  replace->addWidget(m_buttons[int(Command::Replace)], 1, 1);
  page(replace, "替换", "功能一：把查找内容替换成新文字");

  auto* affix = new QVBoxLayout;
  QFrame* affixFrame = frame("分组框5");
  auto* affixGrid = new QGridLayout(affixFrame);
  affixGrid->addWidget(label("标签5", "添加前缀："), 0, 0);
  m_prefix = edit("编辑框前缀", "加在文件名最前面的文字");
  affixGrid->addWidget(m_prefix, 0, 1);
  affixGrid->addWidget(label("标签6", "添加后缀："), 1, 0);
  m_suffix = edit("编辑框后缀", "加在扩展名前面的文字（没有扩展名时加在最后）");
  affixGrid->addWidget(m_suffix, 1, 1);
  affix->addWidget(affixFrame);
  m_buttons[int(Command::Affix)] = pushButton("按钮添加前后缀", "功能二：添加");
  // The add button is aligned right under the prefix and suffix frame.
  affix->addWidget(m_buttons[int(Command::Affix)], 0, Qt::AlignRight);
  page(affix, "添加", "功能二：在文件名前后加文字");

  auto* insert = new QGridLayout;
  m_insertPosition = named(new QComboBox, "组合框前后插入");
  m_insertPosition->addItems({QStringLiteral("在前插入"), QStringLiteral("在后插入")});
  // Index 0 inserts before each match of the search text and index 1 after it.
  m_insertPosition->setCurrentIndex(0);
  m_insertPosition->setToolTip(QStringLiteral("插入的文字放在每处查找内容的前面或后面"));
  insert->addWidget(m_insertPosition, 0, 0);
  m_insertText = edit("编辑框前后插入", "要插入的文字");
  m_insertText->setPlaceholderText(QStringLiteral("插入的文字"));
  insert->addWidget(m_insertText, 0, 1);
  m_exclusion = edit("编辑框排除", "文件名含有这段文字（区分大小写）的文件不插入，保持原名");
  m_exclusion->setPlaceholderText(QStringLiteral("排除"));
  insert->addWidget(m_exclusion, 1, 0);
  m_buttons[int(Command::Insert)] = pushButton("按钮前后插入", "功能三：插入");
  insert->addWidget(m_buttons[int(Command::Insert)], 1, 1);
  page(insert, "插入", "功能三：在查找内容的前面或后面插入文字");

  auto* remove = new QVBoxLayout;
  m_includeFolders = named(new QCheckBox(QStringLiteral("包括文件夹")), "包括文件夹复选框");
  m_includeFolders->setToolTip(
      QStringLiteral("删除时也删除列出的文件夹（连同其中的全部内容）；不勾选时文件夹保留"));
  remove->addWidget(m_includeFolders);
  m_buttons[int(Command::Delete)] = pushButton("按钮删除", "功能四：删除查找到的文件");
  remove->addWidget(m_buttons[int(Command::Delete)]);
  page(remove, "删除", "功能四：把列出的文件删除到回收站");

  // 功能五: a chain of rules.
  m_rules = new RulesPanel(m_dialogs);
  m_buttons[int(Command::Rules)] = m_rules->runButton();
  auto* rules = new QVBoxLayout;
  rules->addWidget(m_rules);
  page(rules, "规则", "功能五：依次应用的一组规则（正则、计数器、大小写、对照表）");
  // 功能六: into another folder, by move or copy.
  auto* place = new QGridLayout;
  place->addWidget(label("标签目标文件夹", "目标文件夹："), 0, 0);
  // Unlike m_folder, the destination field is named through its own setNames call rather than
  // through named().
  m_dest = new FolderField;
  m_dest->setNames("目标文件夹框", "选择目标文件夹按钮", "/整理/${ext}",
                   "移动或复制到的文件夹（以 / 开头）。可以用 ${ext}（扩展名）、${parent}"
                   "（所在文件夹名）、${date:mtime:%Y-%m}（日期），以及规则里正则表达式的分组"
                   "（$1、${名称}）；不存在的文件夹会先新建");
  place->addWidget(m_dest, 0, 1);
  place->addWidget(label("标签重名处理", "重名时："), 1, 0);
  m_onClash = named(new QComboBox, "重名处理框");
  // Index 0 skips a clashing file and index 1 numbers it.
  m_onClash->addItems({QStringLiteral("跳过"), QStringLiteral("编号")});
  m_onClash->setToolTip(
      QStringLiteral("目标文件夹里已有同名文件（或本批有两个文件同名）时：跳过这个文件，"
                     "或改用第一个空闲的“名称 (1).扩展名”“名称 (2).扩展名”……"));
  place->addWidget(m_onClash, 1, 1);
  m_placeNamed = named(new QCheckBox(QStringLiteral("按“规则”页改名")), "按规则改名复选框");
  m_placeNamed->setToolTip(
      QStringLiteral("勾选时，移动或复制的同时按“规则”页的规则改名；不勾选时保持原名"));
  place->addWidget(m_placeNamed, 2, 1);
  auto* placeButtons = new QHBoxLayout;
  m_buttons[int(Command::Move)] = pushButton("移动到按钮", "移动到");
  m_buttons[int(Command::Copy)] = pushButton("复制到按钮", "复制到");
  placeButtons->addWidget(m_buttons[int(Command::Move)]);
  placeButtons->addWidget(m_buttons[int(Command::Copy)]);
  place->addLayout(placeButtons, 3, 1);
  page(place, "移动", "功能六：把列出的文件移动或复制到一个文件夹");

  // 功能七: duplicates, one of each group kept.
  auto* dupes = new QGridLayout;
  dupes->addWidget(label("标签查重依据", "相同指："), 0, 0);
  m_dupesBy = named(new QComboBox, "查重依据框");
  // Index 0 matches files on md5 and size; index 1 also requires the same name.
  m_dupesBy->addItems(
      {QStringLiteral("内容相同（md5 和大小）"), QStringLiteral("内容和文件名都相同")});
  m_dupesBy->setToolTip(
      QStringLiteral("按网盘给出的 md5 和大小找出内容相同的文件；也可以要求文件名相同"
                     "（不分英文大小写），保留有意放在别处、改了名的副本"));
  dupes->addWidget(m_dupesBy, 0, 1);
  dupes->addWidget(label("标签保留规则", "每组保留："), 1, 0);
  m_keepRule = named(new QComboBox, "保留规则框");
  // The five keep rules, by index 0 to 4: oldest change, newest change, shortest path, longest
  // path, first in the list.
  m_keepRule->addItems({QStringLiteral("最早修改的"), QStringLiteral("最近修改的"),
                        QStringLiteral("路径最短的"), QStringLiteral("路径最长的"),
                        QStringLiteral("列表中第一个")});
  m_keepRule->setToolTip(
      QStringLiteral("每组重复文件中留下哪一个（一样时取路径排在前面的）；"
                     "其余的删除到回收站"));
  dupes->addWidget(m_keepRule, 1, 1);
  auto* keepThis = pushButton("保留此行按钮", "改为保留选中的这一个");
  keepThis->setToolTip(QStringLiteral("在列表中选中一行，让它所在的组改为保留这一个文件"));
  // This button is not stored in m_buttons, so it is not one of the command buttons.
  connect(keepThis, &QPushButton::clicked, this, &MainWindow::keepCurrentRow);
  dupes->addWidget(keepThis, 2, 1);
  m_buttons[int(Command::Dupes)] = pushButton("查重按钮", "删除重复文件");
  dupes->addWidget(m_buttons[int(Command::Dupes)], 3, 1);
  page(dupes, "查重", "功能七：找出内容相同的文件，每组保留一个，其余删除到回收站");
  column->addWidget(m_functions, 1);

  // How every function sends: files per task and the pace.
  auto* options = new QHBoxLayout;
  options->addWidget(label("标签每个任务文件数", "每个任务文件数："));
  m_perTask = named(new QSpinBox, "每个任务文件数框");
  // Files per task range from 1 to 100 and start at 100.
  m_perTask->setRange(1, 100);
  m_perTask->setValue(100);
  m_perTask->setToolTip(
      QStringLiteral("一次提交给网盘的文件数（1 到 100，默认 100）。越大批量改名越快；"
                     "每个文件的结果仍单独显示。下次启动时保持这次的设置。"));
  options->addWidget(m_perTask);
  options->addStretch(1);
  m_careful = named(new QCheckBox(QStringLiteral("稳妥")), "稳妥复选框");
  m_careful->setToolTip(
      QStringLiteral("按固定的较长间隔发送请求：每页之间 5 秒，每个任务之间 1–3 秒。"
                     "不勾选时按网盘允许的速度发送，快得多。下次启动时保持这次的设置。"));
  options->addWidget(m_careful);
  column->addLayout(options);

  // Pressing Enter in the keyword box runs the search through runCommand, the same path a click on
  // the search button takes.
  connect(m_keyword, &QLineEdit::returnPressed, this, [this] { runCommand(Command::Search); });
  // In a window lower than the functions are tall, they scroll; as wide as their widest row
  // needs, so that nothing in them is cut off.
  auto* area = named(new FittedScrollArea(commands), "功能滚动区");
  new FocusRing(area);  // tabbing through the functions shows where the keyboard is
  return area;
}

// Builds the right column: the filter bar, the text filter with its tick buttons, the result list,
// the summary row and the progress bar. It dereferences m_model and uses m_rules, so both must
// already be set.
QWidget* MainWindow::buildListColumn() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  // What the batches act on: files or folders only, some extensions, dates and sizes.
  m_filters = named(new FilterBar, "筛选栏");
  layout->addWidget(m_filters);
  // A 方案 keeps which rows it is for, and gives them back when used.
  m_rules->setFilterAccess([this] { return filter(); },
                           [this](const Filter& kinds) { m_filters->setKinds(kinds); });

  auto* tools = new QHBoxLayout;
  QLineEdit* filter = edit("筛选编辑框", "只显示文件名或路径含有这段文字的行");
  filter->setPlaceholderText(QStringLiteral("筛选"));
  filter->setClearButtonEnabled(true);
  tools->addWidget(filter, 1);
  QPushButton* all = pushButton("全选按钮", "全选");
  QPushButton* none = pushButton("全不选按钮", "全不选");
  QPushButton* invert = pushButton("反选按钮", "反选");
  // The order is 全选, 全不选, 反选, matching the member's comment.
  m_tickButtons = {all, none, invert};
  for (QPushButton* push : m_tickButtons) {
    push->setToolTip(QStringLiteral("只作用于显示出的行；只有勾选的行会被处理"));
    // As narrow as their texts (a push button is otherwise 80 px at least): the list column
    // fits a small screen.
    push->setMinimumWidth(push->fontMetrics().horizontalAdvance(push->text()) + 20);
    tools->addWidget(push);
  }
  layout->addLayout(tools);

  // The list views the model the window already holds; it does not make its own.
  m_results = named(new ResultList(*m_model), "超级列表框1");
  layout->addWidget(m_results, 1);
  // A long summary is cut with "…" (whole in its tool tip) rather than widen the window.
  m_summary = named(new ElidedLabel, "计划摘要标签");
  m_summary->setTextFormat(Qt::PlainText);
  m_summary->setMinimumWidth(1);
  // What the colours of the list say.
  QLabel* legend = named(
      new LegendLabel({QStringLiteral("<span style=\"color:%1\"><b>蓝色粗体</b></span>：改变的部分")
                           .arg(ChangedNameDelegate::changedColour().name()),
                       QStringLiteral("<span style=\"color:#c80000\">红色</span>：需要修改"),
                       QStringLiteral("<span style=\"color:#808080\">灰色</span>：不处理")}),
      "图例标签");
  legend->setToolTip(QStringLiteral("新文件名一栏里，蓝色粗体是与原名不同的部分"));
  // What the preview shows: which function, or the outcomes of a run.
  m_previewLabel = named(new QLabel, "预览标签");
  m_previewLabel->setTextFormat(Qt::PlainText);
  m_previewLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
  auto* summaryRow = new QHBoxLayout;
  summaryRow->addWidget(m_previewLabel);
  summaryRow->addWidget(m_summary, 1);
  summaryRow->addWidget(legend);
  layout->addLayout(summaryRow);
  m_progress = named(new QProgressBar, "进度条");
  // A range of 0 to 1 at value 0, with an empty format, shows an empty bar with no text until
  // something sets them.
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  m_progress->setTextVisible(true);
  m_progress->setFormat(QString());
  layout->addWidget(m_progress);

  // Filter text both narrows the shown rows and asks for a new preview, which is coalesced until
  // the event loop returns.
  connect(filter, &QLineEdit::textChanged, m_results, &ResultList::setFilterText);
  connect(filter, &QLineEdit::textChanged, this, [this] { schedulePreview(); });
  // Ticking, unticking and inverting act only on the rows the filter shows.
  connect(all, &QPushButton::clicked, this, [this] { m_results->tickShown(true); });
  connect(none, &QPushButton::clicked, this, [this] { m_results->tickShown(false); });
  connect(invert, &QPushButton::clicked, this, [this] { m_results->invertShown(); });
  return column;
}

}  // namespace netdisk
