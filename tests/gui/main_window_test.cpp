// The main window as a user first sees it, its result list, and how command buttons behave
// while a command runs.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolTip>
#include <memory>
#include <set>

#include "app/elided_label.h"
#include "app/eliding_delegate.h"
#include "app/gbk_text.h"
#include "app/login_window.h"
#include "app/result_list.h"
#include "app/result_model.h"
#include "gui_test_support.h"
#include "listing/row_texts.h"

using namespace netdisk;
using netdisk::testing::screenshotPath;
using netdisk::testing::whenReady;

namespace {

// Nothing listens on the discard port, so any request fails at once.
ServiceHosts unreachableHosts() {
  ServiceHosts hosts;
  hosts.web = "http://127.0.0.1:9";
  hosts.staticContent = "http://127.0.0.1:9";
  return hosts;
}

template <typename T>
T* control(QWidget& window, const char* name) {
  return window.findChild<T*>(QString::fromUtf8(name));
}

// Whether a label's or a button's caption fits the room its control gives it, in the
// control's font: "" when it does, else what is missing.
QString captionRoomShortfall(QWidget* widget, const QString& text) {
  const QFontMetrics metrics = widget->fontMetrics();
  QRect room;
  if (auto* push = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(push);
    option.text = text;
    room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
  } else {
    room = widget->contentsRect();
  }
  const auto* caption = qobject_cast<QLabel*>(widget);
  const QSize needed =
      caption && caption->wordWrap()
          ? metrics.boundingRect(room, Qt::TextWordWrap | int(caption->alignment()), text).size()
          : QSize(metrics.horizontalAdvance(text), metrics.height());
  if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
  return QStringLiteral("needs %1x%2, has %3x%4")
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DesktopApp> m_app;

  MainWindow& window() { return m_app->window; }
  QLineEdit* edit(const char* name) { return control<QLineEdit>(window(), name); }
  QString cell(int row, int column) { return testing::cellText(*m_app, row, column); }

 private slots:
  void init() {
    m_app = std::make_unique<DesktopApp>(unreachableHosts(), std::string(), &testing::dialogs());
    m_app->pacer.setPaceScale(1.0);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
  }
  void cleanup() {
    testing::dialogs().clear();
    m_app.reset();
  }

  void startStateOfEveryControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    struct Row {
      const char *name, *kind, *text;
      bool enabled;
    };
    const Row rows[] = {
        {"分组框2", "QFrame", "", true},
        {"登录按钮1", "QPushButton", "百度登录", true},
        {"标签_欢迎", "QLabel", "点击上方登录", true},
        {"分组框3", "QFrame", "", true},
        {"标签3", "QLabel", "查找结果数量：", true},
        {"数量编辑框3", "QLineEdit", "*", false},
        {"标签4", "QLabel", "提示：页数为“全部”时列出所有结果", true},
        {"分组框4", "QFrame", "", true},
        {"标签7", "QLabel", "成功数量：", true},
        {"编辑框成功数量", "QLineEdit", "*", false},
        {"标签提示", "QLabel", "提示信息！", true},
        {"分组框1", "QFrame", "", true},
        {"标签1", "QLabel", "查找内容：", true},
        {"查找编辑框", "QLineEdit", "", true},
        {"编辑框1", "QSpinBox", "", true},
        {"查找按钮2", "QPushButton", "1.查找", true},
        {"标签2", "QLabel", "替换为：", true},
        {"替换编辑框", "QLineEdit", "", true},
        {"替换按钮3", "QPushButton", "功能一.替换", true},
        {"分组框5", "QFrame", "", true},
        {"标签5", "QLabel", "添加前缀：", true},
        {"编辑框前缀", "QLineEdit", "", true},
        {"标签6", "QLabel", "添加后缀：", true},
        {"编辑框后缀", "QLineEdit", "", true},
        {"按钮添加前后缀", "QPushButton", "功能二：添加", true},
        {"编辑框前后插入", "QLineEdit", "", true},
        {"编辑框排除", "QLineEdit", "", true},
        {"按钮前后插入", "QPushButton", "功能三：插入", true},
        {"每个任务文件数框", "QSpinBox", "", true},
        {"包括文件夹复选框", "QCheckBox", "包括文件夹", true},
        {"按钮删除", "QPushButton", "功能四：删除查找到的文件", true},
        {"停止按钮", "QPushButton", "停止", false},
        {"筛选编辑框", "QLineEdit", "", true},
        {"全选按钮", "QPushButton", "全选", true},
        {"全不选按钮", "QPushButton", "全不选", true},
        {"反选按钮", "QPushButton", "反选", true},
    };
    for (const Row& row : rows) {
      QTest::newRow(row.name) << QString::fromUtf8(row.name) << row.kind
                              << QString::fromUtf8(row.text) << row.enabled;
    }
  }

  void startStateOfEveryControl() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    auto* widget = window().findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QVERIFY(widget->inherits(kind.toLatin1()));
    // A function's control shows on its page.
    auto* pages = control<QTabWidget>(window(), "功能页");
    for (int page = 0; page < pages->count(); ++page)
      if (pages->widget(page)->isAncestorOf(widget)) pages->setCurrentIndex(page);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->isEnabled(), enabled);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) QCOMPARE(box->text(), text);
    if (auto* caption = qobject_cast<QLabel*>(widget)) QCOMPARE(caption->text(), text);
    if (auto* push = qobject_cast<QAbstractButton*>(widget)) QCOMPARE(push->text(), text);
    // No control reaches outside the window; the functions' column scrolls, so a control there
    // lies within what the column scrolls over.
    auto* functions = window().findChild<QScrollArea*>(QStringLiteral("功能滚动区"));
    QVERIFY(window().rect().contains(
        QRect(functions->mapTo(&window(), QPoint(0, 0)), functions->size())));
    const bool scrolled =
        functions->widget()->isAncestorOf(widget) || widget == functions->widget();
    QWidget* within = scrolled ? functions->widget() : &window();
    const QRect place(widget->mapTo(within, QPoint(0, 0)), widget->size());
    QVERIFY(within->rect().contains(place));
    // At the window's first size the functions have the room they need: nothing to scroll to.
    QCoreApplication::processEvents();
    QCOMPARE(functions->verticalScrollBar()->maximum(), 0);
    // A caption is never cut off (measured at the scale the layout was made for).
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    if (!text.isEmpty() && !widget->inherits("QCheckBox") && (scale == u"1" || scale == u"1.0")) {
      const QString shortfall = captionRoomShortfall(widget, text);
      QVERIFY2(shortfall.isEmpty(), qPrintable(text + QStringLiteral(": ") + shortfall));
    }
  }

  // A user name longer than the welcome label is cut with "…" to the label's width, never in
  // the middle of a character, and the tool tip shows it whole.
  void aLongUserNameIsShortenedWithAnEllipsis() {
    const QString name = QStringLiteral("欧阳明月春夏秋冬东南西北中发财甲乙丙丁戊己庚辛壬癸");
    m_app->state.sessionValues.userName = toGbk(name);
    window().sessionChanged();
    auto* welcome = control<ElidedLabel>(window(), "标签_欢迎");
    QVERIFY(welcome);
    QCOMPARE(welcome->text(), name);
    const QString shown = welcome->shownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.size() > 1 && name.startsWith(shown.chopped(1)));
    QVERIFY(welcome->fontMetrics().horizontalAdvance(shown) <= welcome->contentsRect().width());
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), welcome->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(welcome, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
    QToolTip::hideText();
    // A name that fits shows whole; markup shows as it is.
    m_app->state.sessionValues.userName = "<b>demo</b>";
    window().sessionChanged();
    QCOMPARE(welcome->shownText(), QStringLiteral("<b>demo</b>"));
    QCOMPARE(welcome->textFormat(), Qt::PlainText);
  }

  void windowShapeAndTheListsColumns() {
    // The browser engine is not started before the login window is needed.
    QVERIFY(!m_app->login.loginSession());
    // The smallest the window gets fits 1366 by 768 at scale 1 and 1600 by 1000 at scale 2 (800
    // by 500 in the window's own pixels), with room for a title bar and a task bar.
    const QSize least = window().layout()->totalMinimumSize();
    QVERIFY2(least.width() <= 790 && least.height() <= 440,
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    // The window's first size is within the screen's room.
    const QRect room = window().screen()->availableGeometry();
    QTRY_VERIFY(room.contains(window().frameGeometry()));
    // It takes the room it has (up to 1600 by 1000): the list gets what the screen gives.
    QVERIFY2(window().width() >= std::min(room.width() - 16, 1600) &&
                 window().height() >= std::min(room.height() - 40, 1000),
             qPrintable(QStringLiteral("%1x%2").arg(window().width()).arg(window().height())));
    const QSize first = window().size();
    window().resize(least);
    QTRY_COMPARE(window().size(), least);
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_smallest.png"))));
    window().resize(first);
    // An empty list's columns fit it at the first size: no sideways scrolling.
    QTRY_COMPARE(control<ResultList>(window(), "超级列表框1")->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(window().windowTitle(), MainWindow::kCaption);
    auto* position = control<QComboBox>(window(), "组合框前后插入");
    QVERIFY(!position->isEditable());
    QCOMPARE(position->count(), 2);
    QCOMPARE(position->itemText(0), QStringLiteral("在前插入"));
    QCOMPARE(position->itemText(1), QStringLiteral("在后插入"));
    QCOMPARE(position->currentIndex(), 0);
    auto* pages = control<QSpinBox>(window(), "编辑框1");
    QCOMPARE(pages->value(), 0);
    QCOMPARE(pages->text(), QStringLiteral("全部"));
    QCOMPARE(control<QSpinBox>(window(), "每个任务文件数框")->value(), 100);
    QVERIFY(!control<QCheckBox>(window(), "稳妥复选框")->isChecked());
    QVERIFY(!control<QCheckBox>(window(), "包括文件夹复选框")->isChecked());

    auto* list = control<ResultList>(window(), "超级列表框1");
    QVERIFY(list->horizontalHeader()->isVisible());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list->showGrid());
    // Shown left to right: name, new name, destination (a move's or copy's only), group (a
    // duplicate sweep's only), path, size, time, status, reason.
    const char* titles[] = {"文件名", "新文件名", "目标文件夹", "组",  "路径",
                            "大小",   "修改时间", "状态",       "原因"};
    QHeaderView* header = list->horizontalHeader();
    for (int place = 0; place < ResultModel::ColumnCount; ++place) {
      const int column = header->logicalIndex(place);
      QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(),
               QString::fromUtf8(titles[place]));
    }
    QCOMPARE(list->model()->headerData(ResultModel::StatusColumn, Qt::Horizontal).toString(),
             QStringLiteral("状态"));
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_empty.png"))));
    // Each function's page, as the user sees it at this screen's size and scale.
    auto* functionPages = control<QTabWidget>(window(), "功能页");
    for (int page = 0; page < functionPages->count(); ++page) {
      functionPages->setCurrentIndex(page);
      QCoreApplication::processEvents();
      QVERIFY(window().grab().save(
          screenshotPath(QStringLiteral("main_window_page_%1.png").arg(page + 1))));
    }
    functionPages->setCurrentIndex(0);
    // The functions' column shows every control whole: what it holds is no wider than its view.
    auto* functions = control<QScrollArea>(window(), "功能滚动区");
    QTRY_VERIFY(functions->widget()->width() <= functions->viewport()->width());
    QVERIFY2(functions->widget()->width() <= functions->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2 (%3 %4 %5)")
                            .arg(functions->widget()->width())
                            .arg(functions->widget()->minimumSizeHint().width())
                            .arg(functions->widget()->minimumWidth())
                            .arg(functions->width())
                            .arg(functions->viewport()->width())));

    // The list takes the room the window gains.
    const QSize before = list->size();
    window().resize(window().width() + 300, window().height() + 200);
    QTRY_VERIFY(list->width() >= before.width() + 280 && list->height() >= before.height() + 180);
  }

  // Tabbing through the functions shows where the keyboard is, and scrolls what gets the focus
  // into view, even in the smallest window.
  void tabbingShowsWhereTheKeyboardIs() {
    window().resize(window().layout()->totalMinimumSize());
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    auto* functions = control<QScrollArea>(window(), "功能滚动区");
    auto* ring = control<QWidget>(window(), "焦点框");
    QVERIFY(ring);
    control<QLineEdit>(window(), "查找编辑框")->setFocus(Qt::TabFocusReason);
    std::set<QString> reached;
    for (int step = 0; step < 60; ++step) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      while (focus->parentWidget() && focus->parentWidget()->focusProxy() == focus &&
             !focus->parentWidget()->inherits("QTabWidget"))
        focus = focus->parentWidget();
      if (!functions->widget()->isAncestorOf(focus)) break;
      reached.insert(focus->objectName());
      const QRect control(focus->mapTo(functions->widget(), QPoint(0, 0)), focus->size());
      QVERIFY2(
          ring->isVisible() && ring->geometry().contains(control) && ring->geometry() != control,
          qPrintable(focus->objectName()));
      // In sight: inside the part of the column the view shows.
      const QRect shown(focus->mapTo(functions->viewport(), QPoint(0, 0)), focus->size());
      QVERIFY2(functions->viewport()->rect().contains(shown), qPrintable(focus->objectName()));
      if (focus->objectName() == QStringLiteral("按钮前后插入"))
        QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_focus.png"))));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"查找编辑框", "替换按钮3", "每个任务文件数框", "稳妥复选框"})
      QVERIFY2(reached.count(QString::fromUtf8(name)), name);
    QVERIFY(functions->verticalScrollBar()->value() > 0);  // the last ones were scrolled to
  }

  // The place and size of the window are kept for the next start; the status has room for a
  // long end text on one line.
  void theWindowIsWhereItWasLeft() {
    window().resize(1300, 700);
    // The files per task and the pace are kept as soon as they change, even without a close.
    control<QSpinBox>(window(), "每个任务文件数框")->setValue(7);
    control<QCheckBox>(window(), "稳妥复选框")->setChecked(true);
    {
      DesktopApp running(unreachableHosts());
      QCOMPARE(control<QSpinBox>(running.window, "每个任务文件数框")->value(), 7);
      QVERIFY(control<QCheckBox>(running.window, "稳妥复选框")->isChecked());
      control<QSpinBox>(running.window, "每个任务文件数框")->setValue(100);
      control<QCheckBox>(running.window, "稳妥复选框")->setChecked(false);
    }
    window().close();
    DesktopApp again(unreachableHosts());
    QCOMPARE(again.window.size(), QSize(1300, 700));
    auto* status = control<QLabel>(window(), "标签提示");
    const QString longest = QStringLiteral("删除结束：成功 1 234，失败 0");
    QVERIFY(status->fontMetrics().horizontalAdvance(longest) <= status->contentsRect().width());
  }

  // Enter in 查找内容 searches; the list sorts by a column the user clicks.
  void enterSearchesAndTheListSorts() {
    int searches = 0;
    window().setCommand(Command::Search, [&] { ++searches; });
    QTest::keyClick(edit("查找编辑框"), Qt::Key_Return);
    QCOMPARE(searches, 1);
    testing::listPaths(*m_app, {"/a/b 2.txt", "/a/c.txt", "/a/b 10.txt", "/a/a.txt"}, "");
    auto* list = control<ResultList>(window(), "超级列表框1");
    list->sortByColumn(ResultModel::NameColumn, Qt::DescendingOrder);
    QStringList shown;
    for (int row = 0; row < 4; ++row)
      shown << list->model()->index(row, ResultModel::NameColumn).data().toString();
    // Names in natural order: "b 10" after "b 2".
    QCOMPARE(shown, (QStringList{QStringLiteral("c.txt"), QStringLiteral("b 10.txt"),
                                 QStringLiteral("b 2.txt"), QStringLiteral("a.txt")}));
    // The listing itself keeps its order: a batch follows it, not the view.
    QCOMPARE(m_app->state.listing.row(0).name, std::string("b 2.txt"));
  }

  // During a run the list keeps the current row in view, until the user scrolls it himself.
  void theListFollowsARunUntilTheUserScrolls() {
    std::vector<std::string> paths;
    for (int i = 0; i < 500; ++i) paths.push_back("/f/" + std::to_string(i) + ".txt");
    testing::listPaths(*m_app, paths, "");
    auto* list = control<ResultList>(window(), "超级列表框1");
    QScrollBar* bar = list->verticalScrollBar();
    list->setFollowing(true);
    list->followRow(300);
    const int followed = bar->value();
    QVERIFY(followed > 0);
    bar->setValue(10);  // the user looks at the top
    list->followRow(400);
    QCOMPARE(bar->value(), 10);
    list->setFollowing(true);  // the next run follows again
    list->followRow(400);
    QVERIFY(bar->value() > followed);
  }

  // 退出登录 forgets the login: every session value, the account's listed rows and the cookies.
  // It is offered only while there is a login to forget.
  void loggingOutForgetsTheLogin() {
    auto* logout = control<QPushButton>(window(), "退出登录按钮");
    QVERIFY(!logout->isEnabled());
    m_app->cookies.addSetCookie("http://127.0.0.1:9/", "BDUSS=x; Path=/");
    m_app->state.session = Session::Active;
    m_app->state.sessionValues = {"t", "demo", "script", "250528"};
    testing::listPaths(*m_app, {"/a/KW 1.txt"}, "KW");
    window().sessionChanged();
    QVERIFY(logout->isEnabled());
    QTest::mouseClick(logout, Qt::LeftButton);
    QCOMPARE(m_app->state.session, Session::None);
    QVERIFY(!logout->isEnabled());
    for (const Text* value :
         {&m_app->state.sessionValues.bdstoken, &m_app->state.sessionValues.userName,
          &m_app->state.sessionValues.prefetchScript, &m_app->state.sessionValues.appId})
      QVERIFY(value->empty());
    QVERIFY(m_app->state.listing.empty());
    QCOMPARE(control<ResultList>(window(), "超级列表框1")->model()->rowCount(), 0);
    QVERIFY(m_app->cookies.netscapeLines().empty());
    QCOMPARE(control<QLabel>(window(), "标签_欢迎")->text(), QStringLiteral("点击上方登录"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(QFileInfo(data).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
  }

  // --help and --version need no display.
  void helpAndVersionWithoutADisplay() {
    for (const char* option : {"--help", "--version"}) {
      QProcess program;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove(QStringLiteral("DISPLAY"));
      env.remove(QStringLiteral("WAYLAND_DISPLAY"));
      env.remove(QStringLiteral("QT_QPA_PLATFORM"));
      program.setProcessEnvironment(env);
      program.start(QStringLiteral(NETDISK_APP_PATH), {QString::fromLatin1(option)});
      QVERIFY(program.waitForFinished(10000));
      QCOMPARE(program.exitCode(), 0);
      QVERIFY(program.readAllStandardOutput().contains("netdisk-batch"));
    }
  }

  // Qt's own texts are Chinese too, once its translations are installed: the edit boxes'
  // context menu.
  void editBoxMenusInChinese() {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_zh_CN.qm")))
      QSKIP("Qt's Chinese translations are not installed (scripts/setup-deps installs them)");
    std::unique_ptr<QMenu> menu(edit("查找编辑框")->createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts.append(action->text());
    }
    QVERIFY(texts.size() >= 5);
    const QString all = texts.join(u'|');
    for (const char* english : {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"})
      QVERIFY2(!all.contains(QLatin1String(english)), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("复制")), qPrintable(all));
  }

  // The inputs cross into the core as GBK, captured at once into a request.
  void requestsCarryTheInputsAsGbk() {
    edit("查找编辑框")->setText(QStringLiteral("文件"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    edit("编辑框后缀")->setText(QStringLiteral("_v2"));
    control<QComboBox>(window(), "组合框前后插入")->setCurrentIndex(1);
    control<QSpinBox>(window(), "编辑框1")->setValue(3);
    control<QSpinBox>(window(), "每个任务文件数框")->setValue(40);
    control<QCheckBox>(window(), "包括文件夹复选框")->setChecked(true);
    const SearchRequest search = window().searchRequest();
    QCOMPARE(search.keyword, std::string("\xCE\xC4\xBC\xFE"));
    QCOMPARE(search.pages, 3);
    const RenameRequest replace = window().renameRequest(Function::Replace);
    QCOMPARE(replace.rules.size(), size_t(1));
    QCOMPARE(replace.rules[0].kind, RuleKind::Replace);
    QCOMPARE(replace.rules[0].find, std::string("\xCE\xC4\xBC\xFE"));
    QCOMPARE(replace.rules[0].with, std::string("\xD0\xC2"));
    QCOMPARE(window().renameRequest(Function::Affix).rules[0].suffix, std::string("_v2"));
    const RenameRequest rename = window().renameRequest(Function::Insert);
    QCOMPARE(rename.rules[0].position, InsertPosition::After);
    QCOMPARE(rename.perTask, 40);
    QVERIFY(window().deleteRequest().includeFolders);
  }

  // A long listing keeps every row, is read by the model in pages, and the preview follows the
  // inputs while the user types.
  void twentyThousandRowsAndThePreview() {
    std::vector<std::string> paths;
    for (int i = 0; i < 20000; ++i) paths.push_back("/docs/file-" + std::to_string(i) + ".txt");
    testing::listPaths(*m_app, paths, "file");
    QCoreApplication::processEvents();
    auto* list = control<ResultList>(window(), "超级列表框1");
    QCOMPARE(list->model()->rowCount(), 20000);
    QCOMPARE(cell(19999, ResultModel::NameColumn), QStringLiteral("file-19999.txt"));
    QCOMPARE(cell(19999, ResultModel::StatusColumn), QStringLiteral("等待"));

    edit("查找编辑框")->setText(QStringLiteral("file"));
    // Keystrokes that come in one pass of the event loop make one plan, of the last text.
    QSignalSpy planned(&window().resultModel(), &QAbstractItemModel::dataChanged);
    QTest::keyClicks(edit("替换编辑框"), QStringLiteral("doc"));
    QCOMPARE(planned.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(planned.count(), 1);
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("doc-0.txt"));
    QCOMPARE(cell(19999, ResultModel::NewNameColumn), QStringLiteral("doc-19999.txt"));
    QCOMPARE(control<QLabel>(window(), "计划摘要标签")->text(),
             QStringLiteral("将重命名 20 000 个"));
    // The function edited last is the one previewed.
    QTest::keyClicks(edit("编辑框前缀"), QStringLiteral("P-"));
    QCoreApplication::processEvents();
    QCOMPARE(cell(5, ResultModel::NewNameColumn), QStringLiteral("P-file-5.txt"));
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_rows.png"))));
  }

  // Names can be read: the columns take the width their names need (the names before the
  // path), a name too long is cut at its end and whole in its tool tip, and the part of a new
  // name that changes is marked for the delegate to show in bold blue.
  void namesCanBeRead() {
    const QString longName = QStringLiteral("2024 年度 第三季度 部门周报 汇总（终稿）.docx");
    testing::listPaths(
        *m_app, {"/工作/报告/" + longName.toStdString(), "/工作/a 周报.txt", "/x/🙂 周报.txt"},
        "周报");
    edit("查找编辑框")->setText(QStringLiteral("周报"));
    testing::typeText(edit("替换编辑框"), QStringLiteral("月报"));
    QCoreApplication::processEvents();
    auto* list = control<ResultList>(window(), "超级列表框1");
    // A name is cut in its middle (its extension stays), a path at its start.
    QCOMPARE(qobject_cast<ElidingDelegate*>(list->itemDelegateForColumn(ResultModel::NameColumn))
                 ->mode(),
             Qt::ElideMiddle);
    QCOMPARE(qobject_cast<ElidingDelegate*>(list->itemDelegateForColumn(ResultModel::PathColumn))
                 ->mode(),
             Qt::ElideLeft);
    const QModelIndex name = list->model()->index(0, ResultModel::NameColumn);
    QCOMPARE(name.data(Qt::ToolTipRole).toString(), longName);
    // With the window as wide as the screen allows, both name columns hold the long name whole
    // when the list has room for it; narrower, the names keep more room than the path.
    const QSize first = window().size();
    window().resize(window().screen()->availableGeometry().size());
    QCoreApplication::processEvents();
    const int needed = list->fontMetrics().horizontalAdvance(longName);
    // (A new name is partly bold: it needs a tenth more.)
    const int sizeAndTime =
        list->columnWidth(ResultModel::SizeColumn) + list->columnWidth(ResultModel::TimeColumn);
    if (list->viewport()->width() > 2 * needed + needed / 10 + 300 + sizeAndTime) {
      QVERIFY2(list->columnWidth(ResultModel::NameColumn) > needed,
               qPrintable(QString::number(list->columnWidth(ResultModel::NameColumn))));
      QVERIFY(list->columnWidth(ResultModel::NewNameColumn) > needed);
    } else {
      QVERIFY(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));  // only the small screen lacks room
    }
    window().resize(window().minimumSize());
    QTRY_VERIFY(list->columnWidth(ResultModel::NameColumn) >=
                list->columnWidth(ResultModel::PathColumn));
    window().resize(first);

    const auto changed = [&](int row) {
      return list->model()
          ->index(row, ResultModel::NewNameColumn)
          .data(ResultModel::ChangedPartRole);
    };
    QCOMPARE(changed(0).toList(), QVariantList{QPoint(15, 1)});  // "周" of 周报 → "月"
    QCOMPARE(changed(1).toList(), QVariantList{QPoint(2, 1)});
    // A name outside GBK is shown as the service sent it, and left as it is.
    QCOMPARE(cell(2, ResultModel::NameColumn), QStringLiteral("🙂 周报.txt"));
    QCOMPARE(cell(2, ResultModel::PathColumn), QStringLiteral("/x/🙂 周报.txt"));
    QCOMPARE(cell(2, ResultModel::NewNameColumn), QStringLiteral("🙂 周报.txt"));
    QCOMPARE(cell(2, ResultModel::ReasonColumn),
             QStringLiteral("名称含无法表示的字符，不能安全发送"));
    QVERIFY(changed(2).toList().isEmpty());
    QCoreApplication::processEvents();  // the layout of the size restored
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_names.png"))));

    // A row whose name does not change marks nothing.
    testing::typeText(edit("替换编辑框"), QString());
    edit("替换编辑框")->clear();
    testing::typeText(edit("替换编辑框"), QStringLiteral("周报"));
    QVERIFY(changed(1).toList().isEmpty());
    // Two changes far apart are two parts, not one span from the first to the last.
    edit("替换编辑框")->clear();
    testing::typeText(edit("替换编辑框"), QStringLiteral("周x报"));
    QCOMPARE(changed(1).toList(), QVariantList{QPoint(3, 1)});
    testing::typeText(edit("编辑框前缀"), QStringLiteral("P"));
    testing::typeText(edit("编辑框后缀"), QStringLiteral("S"));
    QCOMPARE(cell(1, ResultModel::NewNameColumn), QStringLiteral("Pa 周报S.txt"));
    QCOMPARE(changed(1).toList(), (QVariantList{QPoint(0, 1), QPoint(5, 1)}));
  }

  // A check says why: which character, which other row, which listed file holds the name,
  // which text the name lacks.
  void checksSayWhy() {
    testing::listPaths(*m_app, {"/d/周报 1.txt", "/d/月报 1.txt", "/e/a 周报.txt", "/e/A 周报.txt"},
                       "周报");
    edit("查找编辑框")->setText(QStringLiteral("周报"));
    testing::typeText(edit("替换编辑框"), QStringLiteral("月报"));
    QCOMPARE(cell(0, ResultModel::ReasonColumn),
             QStringLiteral("目标名称已被占用：/d/月报 1.txt 已用这个名称，且不改名"));
    QCOMPARE(cell(1, ResultModel::ReasonColumn), QStringLiteral("名称不含查找内容“周报”"));
    QCOMPARE(cell(2, ResultModel::ReasonColumn),
             QStringLiteral("重名：与 /e/A 周报.txt 改名后同名"));
    QCOMPARE(cell(3, ResultModel::ReasonColumn),
             QStringLiteral("重名：与 /e/a 周报.txt 改名后同名"));
    testing::typeText(edit("替换编辑框"), QStringLiteral(":"));
    QCOMPARE(cell(0, ResultModel::ReasonColumn), QStringLiteral("新文件名含有不允许的字符：“:”"));
  }

  // Ticks, select all / none / invert over the shown rows, and the filter.
  void selectionAndFilter() {
    testing::listPaths(*m_app, {"/a/KW 1.txt", "/b/KW 2.txt", "/a/KW 3.txt"}, "KW");
    auto* list = control<ResultList>(window(), "超级列表框1");
    edit("筛选编辑框")->setText(QStringLiteral("/A/"));
    QCOMPARE(list->model()->rowCount(), 2);
    QTest::mouseClick(control<QPushButton>(window(), "全不选按钮"), Qt::LeftButton);
    QVERIFY(!m_app->state.listing.row(0).selected);
    QVERIFY(m_app->state.listing.row(1).selected);  // hidden by the filter: left alone
    QVERIFY(!m_app->state.listing.row(2).selected);
    edit("筛选编辑框")->clear();
    QCOMPARE(list->model()->rowCount(), 3);
    QTest::mouseClick(control<QPushButton>(window(), "反选按钮"), Qt::LeftButton);
    QVERIFY(m_app->state.listing.row(0).selected);
    QVERIFY(!m_app->state.listing.row(1).selected);
    edit("查找编辑框")->setText(QStringLiteral("KW"));
    edit("替换编辑框")->setText(QStringLiteral("X"));
    window().refreshPreview();
    QCOMPARE(cell(1, ResultModel::ReasonColumn), QStringLiteral("未选中"));
    QCOMPARE(cell(1, ResultModel::NewNameColumn), QStringLiteral("KW 2.txt"));  // not renamed
    QCOMPARE(control<QLabel>(window(), "计划摘要标签")->text(),
             QStringLiteral("将重命名 2 个，跳过 1 个（未选中 1）"));
    // A tick through the model is the same selection.
    QVERIFY(m_app->window.resultModel().setData(
        m_app->window.resultModel().index(1, ResultModel::NameColumn), Qt::Checked,
        Qt::CheckStateRole));
    QVERIFY(m_app->state.listing.row(1).selected);
  }

  // The model over the listing keeps Qt's rules while rows come, change and go.
  void theModelKeepsTheRulesOfItsKind() {
    QAbstractItemModelTester tester(&window().resultModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    testing::listPaths(*m_app, {"/a/x.txt", "/a/y", "/a/z.txt"}, "", {"/a/y"});
    QVERIFY(window().resultModel().index(1, 0).data(ResultModel::FolderRole).toBool());
    // A batch over them: its outcomes show as its run decides them.
    auto batch = std::make_shared<Batch>();
    batch->listing = m_app->state.listing;
    batch->plan = planDelete(batch->listing, {});
    batch->run = plannedRun(batch->plan);
    window().batchStarted(batch);
    // Skipped, and why beside it (once: the status does not repeat it).
    QCOMPARE(cell(1, ResultModel::StatusColumn), QStringLiteral("跳过"));
    QCOMPARE(cell(1, ResultModel::ReasonColumn), QStringLiteral("文件夹（未选“包括文件夹”）"));
    batch->run.rows[0] = {RowStatus::Failed, -8, RowNote::Refused};
    window().rowsChanged(0, 0);
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("失败"));
    QCOMPARE(cell(0, ResultModel::ReasonColumn), QStringLiteral("同名文件已存在"));
    batch->run.rows[2] = {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer};
    window().rowsChanged(2, 2);
    QCOMPARE(cell(2, ResultModel::StatusColumn), QStringLiteral("未知"));
    // An edit brings the search's rows back, where rows come and go.
    window().refreshPreview();
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("等待"));
    ListedFile more;
    more.path = "/a/w.txt";
    more.name = "w.txt";
    m_app->state.listing.append(more);
    window().rowsAdded(3, 1);
    QCOMPARE(window().resultModel().rowCount(), 4);
    m_app->state.listing = Listing();
    window().listingCleared();
    QCOMPARE(window().resultModel().rowCount(), 0);
  }

  // The line above the list says which function the preview is of: the page shown. A text left
  // in 替换为 does not rename while the rules page is shown, and the other way round.
  void thePreviewSaysWhatItIsOf() {
    testing::listPaths(*m_app, {"/a/KW 1.txt"}, "KW");
    edit("查找编辑框")->setText(QStringLiteral("KW"));
    testing::typeText(edit("替换编辑框"), QStringLiteral("X"));
    auto* title = control<QLabel>(window(), "预览标签");
    QCOMPARE(title->text(), QStringLiteral("预览：替换"));
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("X 1.txt"));
    auto* pages = control<QTabWidget>(window(), "功能页");
    pages->setCurrentIndex(4);
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("KW 1.txt"));
    QCOMPARE(title->text(), QStringLiteral("预览：规则（0 条）"));
    pages->setCurrentIndex(3);
    QCOMPARE(cell(0, ResultModel::ReasonColumn), QString());
    QCOMPARE(title->text(), QStringLiteral("预览：删除"));
    QCOMPARE(control<QLabel>(window(), "计划摘要标签")->text(), QStringLiteral("将删除 1 个"));
    pages->setCurrentIndex(0);
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("X 1.txt"));
    QCOMPARE(title->text(), QStringLiteral("预览：替换"));
  }

  // While a command runs the inputs it took at the click are off (the list's view filter stays
  // on); once it ends the keyboard is where the user left it.
  void inputsAreOffWhileACommandRunsAndTheFocusComesBack() {
    QStringList onDuringRun;
    bool filterOn = false;
    window().setCommand(Command::Replace, [&] {
      for (const char* name : {"查找编辑框", "替换编辑框", "编辑框前缀", "全选按钮", "反选按钮",
                               "每个任务文件数框", "稳妥复选框", "扩展名筛选框", "规则框"})
        if (control<QWidget>(window(), name)->isEnabled())
          onDuringRun.push_back(QString::fromUtf8(name));
      filterOn = edit("筛选编辑框")->isEnabled();
    });
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    edit("替换编辑框")->setFocus();
    QTest::keyClick(edit("替换编辑框"), Qt::Key_A);
    window().runCommand(Command::Replace);
    QVERIFY2(onDuringRun.isEmpty(), qPrintable(onDuringRun.join(u' ')));
    QVERIFY(filterOn);
    QCOMPARE(QApplication::focusWidget(), edit("替换编辑框"));
    QVERIFY(edit("查找编辑框")->isEnabled());
  }

  // While a command runs every command button is off and "停止" ends its pause; a stopped
  // run's progress keeps its counts but no longer tells a time left.
  void buttonsWhileACommandRuns() {
    bool sawBusyState = false;
    qint64 ranMs = -1;
    auto* progress = control<QProgressBar>(window(), "进度条");
    QString runningText;
    window().setCommand(Command::Replace, [&] {
      window().counts({.done = 2, .total = 10, .succeeded = 2, .waiting = 8, .inFlight = 3});
      runningText = progress->format();
      QElapsedTimer clock;
      clock.start();
      m_app->pacer.pause(20000);
      ranMs = clock.elapsed();
    });
    auto* stop = control<QPushButton>(window(), "停止按钮");
    whenReady([&] { return window().busy(); },
              [&] {
                sawBusyState = stop->isEnabled();
                for (QPushButton* push : window().commandButtons())
                  sawBusyState = sawBusyState && !push->isEnabled();
                QTest::mouseClick(stop, Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY(sawBusyState);
    QVERIFY2(ranMs >= 0 && ranMs < 5000, qPrintable(QString::number(ranMs)));
    QVERIFY(m_app->pacer.stopRequested());
    QVERIFY2(runningText.startsWith(
                 QStringLiteral("成功 2，失败 0，处理中 3，等待 5（共 10），剩余约 ")),
             qPrintable(runningText));
    QCOMPARE(progress->format(), QStringLiteral("成功 2，失败 0，处理中 3，等待 5（共 10）"));
    QCOMPARE(progress->value(), 2);
    QVERIFY(!stop->isEnabled());
    for (QPushButton* push : window().commandButtons()) QVERIFY(push->isEnabled());
    // The next command starts with the stop request cleared; Esc stops it too.
    bool stopSeen = true;
    window().setCommand(Command::Replace, [&] {
      stopSeen = m_app->pacer.stopRequested();
      QTest::keyClick(&window(), Qt::Key_Escape);
    });
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY(!stopSeen);
    QVERIFY(m_app->pacer.stopRequested());
  }

  // A wait the core names is counted down in the status line until the next status.
  void aWaitIsCountedDown() {
    auto* label = control<QLabel>(window(), "标签提示");
    window().countdown(toGbk(QStringLiteral("网盘限流（31034），")), 5,
                       toGbk(QStringLiteral(" 秒后重试（第 2/6 次）")));
    const QString first = label->text();
    QCOMPARE(first, QStringLiteral("网盘限流（31034），5 秒后重试（第 2/6 次）"));
    // A second or so later (more on a busy machine) it has counted down.
    QTRY_VERIFY_WITH_TIMEOUT(label->text() != first, 4000);
    QVERIFY2(label->text().contains(QRegularExpression(
                 QStringLiteral("^网盘限流（31034），[0-4] 秒后重试（第 2/6 次）$"))),
             qPrintable(label->text()));
    window().status(toGbk(QStringLiteral("替换中……")));
    QTest::qWait(1200);
    QCOMPARE(label->text(), QStringLiteral("替换中……"));
  }

  // A first 停止 lets the task already sent be followed to its end; a second gives it up.
  void aSecondStopGivesUpTheTaskUnderWay() {
    auto* stop = control<QPushButton>(window(), "停止按钮");
    bool followedAfterFirst = false, enabledAfterFirst = false, givenUpAfterSecond = false;
    window().setCommand(Command::Replace, [&] {
      QTest::mouseClick(stop, Qt::LeftButton);
      enabledAfterFirst = stop->isEnabled();
      followedAfterFirst = m_app->pacer.stopRequested() && m_app->pacer.pauseToFinish(10);
      QTest::mouseClick(stop, Qt::LeftButton);
      givenUpAfterSecond = m_app->pacer.abortRequested() && !m_app->pacer.pauseToFinish(10);
    });
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY(enabledAfterFirst);
    QVERIFY(followedAfterFirst);
    QVERIFY(givenUpAfterSecond);
    QVERIFY(!stop->isEnabled());
  }

  // Questions go through the dialogs with their default button; pauses and random numbers.
  void promptsRandomAndPace() {
    Prompts& prompts = m_app->prompts;
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QCOMPARE(prompts.ask({"\xC8\xB7\xB6\xA8\xA3\xBF", "ok?", Answer::Yes}), Answer::Yes);
    testing::dialogs().answerNext(testing::BoxAnswer::No);
    QCOMPARE(prompts.ask({"sure?", "ok?", Answer::No}), Answer::No);
    QCOMPARE(testing::dialogs().shown.size(), size_t(2));
    QCOMPARE(testing::dialogs().shown[0].message, QStringLiteral("确定？"));
    QCOMPARE(testing::dialogs().shown[0].style, 0x24);
    QCOMPARE(testing::dialogs().shown[0].owner, &window());
    QCOMPARE(testing::dialogs().shown[1].style, 0x124);  // 否 the default

    std::set<int> drawn;
    for (int i = 0; i < 300; ++i) drawn.insert(m_app->pacer.randomInRange(1, 3));
    QCOMPARE(drawn, (std::set<int>{1, 2, 3}));

    m_app->pacer.setPaceScale(0.01);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_app->pacer.pause(1000));
    QVERIFY(clock.elapsed() >= 8 && clock.elapsed() < 500);

    // Closing: nobody is left to answer, so no box is shown.
    m_app->pacer.beginClosing();
    QCOMPARE(prompts.ask({"sure?", "ok?", Answer::Yes}), Answer::No);
    QCOMPARE(testing::dialogs().shown.size(), size_t(2));
    QVERIFY(!m_app->pacer.pause(10));
  }

  // Before a login, every batch button opens the login window and starts no batch.
  void batchButtonsBeforeLoginOpenTheLoginWindow_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("替换按钮3") << int(Command::Replace);
    QTest::newRow("按钮添加前后缀") << int(Command::Affix);
    QTest::newRow("按钮前后插入") << int(Command::Insert);
    QTest::newRow("按钮删除") << int(Command::Delete);
  }

  void batchButtonsBeforeLoginOpenTheLoginWindow() {
    QFETCH(int, command);
    edit("查找编辑框")->setText(QStringLiteral("报告"));
    edit("替换编辑框")->setText(QStringLiteral("总结"));
    testing::listPaths(*m_app, {"/a/报告.txt"}, "报告");
    bool opened = false;
    bool ownedAndModal = false;
    whenReady([&] { return window().findChild<LoginWindow*>() != nullptr; },
              [&] {
                auto* login = window().findChild<LoginWindow*>();
                opened = true;
                ownedAndModal = login->parentWidget() == &window() && login->isModal() &&
                                QApplication::activeModalWidget() == login &&
                                window().frameGeometry().contains(login->frameGeometry().center());
                QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭")),
                                  Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command(command)), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(ownedAndModal);
    QVERIFY(m_app->login.loginSession());
    QCOMPARE(m_app->state.session, Session::None);
    QVERIFY(!testing::shownBatch(*m_app));  // nothing ran
    QVERIFY(testing::dialogs().shown.empty());
  }
};

NETDISK_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
