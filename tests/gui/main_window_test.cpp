// The main window as a user first sees it, its result list, and how command buttons behave
// while a command runs.
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <memory>
#include <set>

#include "app/elided_label.h"
#include "app/gbk_text.h"
#include "app/login_window.h"
#include "app/result_list.h"
#include "gui_test_support.h"
#include "ui/answer_seam.h"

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

 private slots:
  void init() {
    m_app = std::make_unique<DesktopApp>(unreachableHosts());
    m_app->shell.setPaceScale(1.0);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
  }
  void cleanup() {
    ui::clearShownBoxes();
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
        {"标签4", "QLabel", "提示：最多2000", true},
        {"分组框4", "QFrame", "", true},
        {"标签7", "QLabel", "成功数量：", true},
        {"编辑框成功数量", "QLineEdit", "*", false},
        {"标签提示", "QLabel", "提示信息！", true},
        {"分组框1", "QFrame", "", true},
        {"标签1", "QLabel", "查找内容：", true},
        {"查找编辑框", "QLineEdit", "", true},
        {"编辑框1", "QLineEdit", "", true},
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
        {"按钮删除", "QPushButton", "功能四：删除查找到的文件", true},
        {"停止按钮", "QPushButton", "停止", false},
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
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->isEnabled(), enabled);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) QCOMPARE(box->text(), text);
    if (auto* caption = qobject_cast<QLabel*>(widget)) QCOMPARE(caption->text(), text);
    if (auto* push = qobject_cast<QPushButton*>(widget)) QCOMPARE(push->text(), text);
    // No control reaches outside the window.
    const QRect place(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
    QVERIFY(window().rect().contains(place));
    // A caption is never cut off (measured at the scale the layout was made for).
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    if (!text.isEmpty() && (scale == u"1" || scale == u"1.0")) {
      const QString shortfall = captionRoomShortfall(widget, text);
      QVERIFY2(shortfall.isEmpty(), qPrintable(text + QStringLiteral(": ") + shortfall));
    }
  }

  // A user name longer than the welcome label is cut with "…" to the label's width, never in
  // the middle of a character, and the tool tip shows it whole; the core reads it whole.
  void aLongUserNameIsShortenedWithAnEllipsis() {
    const QString name = QStringLiteral("欧阳明月春夏秋冬东南西北中发");
    QCOMPARE(name.size(), 14);
    window().setText(Field::Welcome, toGbk(name));
    auto* welcome = control<ElidedLabel>(window(), "标签_欢迎");
    QVERIFY(welcome);
    QCOMPARE(welcome->text(), name);
    QCOMPARE(window().text(Field::Welcome), toGbk(name));
    const QString shown = welcome->shownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.size() > 1 && name.startsWith(shown.chopped(1)));
    QVERIFY(welcome->fontMetrics().horizontalAdvance(shown) <= welcome->contentsRect().width());
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), welcome->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(welcome, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_long_name.png"))));
    QToolTip::hideText();
    // A name that fits shows whole.
    window().setText(Field::Welcome, "demo");
    QCOMPARE(welcome->shownText(), QStringLiteral("demo"));
  }

  void windowShapeAndSpecialControls() {
    // The browser engine is not started before the login window is needed.
    QVERIFY(!m_app->shell.loginSession());
    QCOMPARE(window().size(), QSize(951, 438));
    QCOMPARE(window().minimumSize(), window().maximumSize());
    QCOMPARE(window().windowTitle(), MainWindow::kCaption);
    const Qt::WindowFlags flags = window().windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    auto* buffer = control<QLineEdit>(window(), "编辑框删除");
    QVERIFY(buffer);
    QVERIFY(!buffer->isVisible());

    auto* position = control<QComboBox>(window(), "组合框前后插入");
    QVERIFY(position);
    QVERIFY(!position->isEditable());
    QCOMPARE(position->count(), 2);
    QCOMPARE(position->itemText(0), QStringLiteral("在前插入"));
    QCOMPARE(position->itemText(1), QStringLiteral("在后插入"));
    QCOMPARE(position->currentIndex(), 0);
    QCOMPARE(window().insertPosition(), 0);

    auto* list = control<ResultList>(window(), "超级列表框1");
    QVERIFY(list);
    QCOMPARE(list->size(), QSize(537, 384));
    QCOMPARE(window().rowCount(), 0);
    QVERIFY(list->horizontalHeader()->isVisible());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list->showGrid());
    const int widths[] = {200, 230, 97};
    const char* titles[] = {"文件名", "路径", "状态"};
    for (int column = 0; column < 3; ++column) {
      QCOMPARE(list->columnWidth(column), widths[column]);
      QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(),
               QString::fromUtf8(titles[column]));
    }
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_empty.png"))));
  }

  // Qt's own texts are Chinese too, once its translations are installed: the edit boxes'
  // context menu.
  void editBoxMenusInChinese() {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_zh_CN.qm")))
      QSKIP("Qt's Chinese translations are not installed (scripts/setup-deps installs them)");
    std::unique_ptr<QMenu> menu(
        control<QLineEdit>(window(), "查找编辑框")->createStandardContextMenu());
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

  // Texts cross into the core as GBK and come back unchanged.
  void textsAreGbkOnTheCoreSide() {
    const std::string gbkName = "\xCE\xC4\xBC\xFE.txt";  // 文件.txt
    window().setText(Field::Status, gbkName);
    QCOMPARE(control<QLabel>(window(), "标签提示")->text(), QStringLiteral("文件.txt"));
    control<QLineEdit>(window(), "查找编辑框")->setText(QStringLiteral("文件"));
    QCOMPARE(window().text(Field::Keyword), std::string("\xCE\xC4\xBC\xFE"));
    // A label shows markup as it is, never as rich text.
    window().setText(Field::Welcome, "<b>demo</b>");
    QCOMPARE(window().text(Field::Welcome), std::string("<b>demo</b>"));
    QCOMPARE(control<QLabel>(window(), "标签_欢迎")->textFormat(), Qt::PlainText);
    // The hidden delete buffer holds a long file list whole.
    const std::string longList(100000, 'a');
    window().setText(Field::DeleteBuffer, longList);
    QCOMPARE(window().text(Field::DeleteBuffer).size(), longList.size());
  }

  void resultListOperations() {
    QCOMPARE(window().appendRow(), 0);
    QCOMPARE(window().appendRow(), 1);
    window().setCell(1, kNameColumn, "a.txt");
    window().setCell(1, kPathColumn, "/dir/a.txt");
    window().setCell(1, kStatusColumn, "\xB5\xC8\xB4\xFD");  // 等待
    window().setCell(5, kNameColumn, "ignored");             // no such row
    window().setCell(0, 3, "ignored");                       // no such column
    QCOMPARE(window().rowCount(), 2);
    QCOMPARE(window().cell(1, kPathColumn), std::string("/dir/a.txt"));
    QCOMPARE(window().resultList().model()->index(1, kStatusColumn).data().toString(),
             QStringLiteral("等待"));
    QCOMPARE(window().cell(0, kNameColumn), std::string());

    // Scrolling brings a row into view; a row that does not exist leaves the list as it is.
    while (window().rowCount() < 60) window().setCell(window().appendRow(), kNameColumn, "x");
    ResultList& list = window().resultList();
    auto visible = [&list](int row) {
      return list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
    };
    QVERIFY(!visible(45));
    window().scrollToRow(45);
    QVERIFY(visible(45));
    const int scrolled = list.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    window().scrollToRow(60);
    window().scrollToRow(-1);
    QCOMPARE(list.verticalScrollBar()->value(), scrolled);
    window().deleteAllRows();
    QCOMPARE(window().rowCount(), 0);
  }

  // A long result list keeps every row and cell, and scrolling reaches both ends.
  void twentyThousandRows() {
    for (int i = 0; i < 20000; ++i) {
      const int row = window().appendRow();
      const std::string name = "file-" + std::to_string(i) + ".txt";
      window().setCell(row, kNameColumn, name);
      window().setCell(row, kPathColumn, "/docs/" + name);
      window().setCell(row, kStatusColumn, "\xB5\xC8\xB4\xFD");
      window().scrollToRow(row);
    }
    QCoreApplication::processEvents();
    QCOMPARE(window().rowCount(), 20000);
    auto* list = control<ResultList>(window(), "超级列表框1");
    QCOMPARE(list->model()->rowCount(), 20000);
    for (int row : {0, 9999, 19999}) {
      const std::string name = "file-" + std::to_string(row) + ".txt";
      QCOMPARE(window().cell(row, kNameColumn), name);
      QCOMPARE(window().cell(row, kPathColumn), "/docs/" + name);
      QCOMPARE(list->model()->index(row, kStatusColumn).data().toString(), QStringLiteral("等待"));
    }
    auto visible = [list](int row) {
      return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
    };
    // The last row appended is in view, at the bottom of the list.
    QVERIFY(visible(19999));
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    window().scrollToRow(0);
    QVERIFY(visible(0));
    QVERIFY(!visible(19999));
    QVERIFY(window().grab().save(screenshotPath(QStringLiteral("main_window_rows.png"))));
  }

  // While a command runs every command button is off and "停止" ends its pause.
  void buttonsWhileACommandRuns() {
    bool sawBusyState = false;
    qint64 ranMs = -1;
    window().setCommand(Command::Replace, [&] {
      QElapsedTimer clock;
      clock.start();
      m_app->shell.pause(20000);
      ranMs = clock.elapsed();
    });
    auto* stop = control<QPushButton>(window(), "停止按钮");
    whenReady([&] { return window().busy(); },
              [&] {
                sawBusyState = stop->isEnabled();
                for (int i = 0; i < kCommandCount; ++i) {
                  sawBusyState = sawBusyState && !window().button(Command(i))->isEnabled();
                }
                QTest::mouseClick(stop, Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY(sawBusyState);
    QVERIFY2(ranMs >= 0 && ranMs < 5000, qPrintable(QString::number(ranMs)));
    QVERIFY(m_app->shell.stopRequested());
    QVERIFY(!stop->isEnabled());
    for (int i = 0; i < kCommandCount; ++i) QVERIFY(window().button(Command(i))->isEnabled());
    // The next command starts with the stop request cleared.
    bool stopSeen = true;
    window().setCommand(Command::Replace, [&] { stopSeen = m_app->shell.stopRequested(); });
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY(!stopSeen);
  }

  // The shell's boxes go through the answer seam; its random numbers and pauses.
  void shellBoxesRandomAndPace() {
    QtShell& shell = m_app->shell;
    ui::setNextAnswer(5);
    QVERIFY(shell.confirm("\xC8\xB7\xB6\xA8\xA3\xBF", "ok?"));  // 确定？
    ui::setNextAnswer(6);
    QVERIFY(!shell.confirm("sure?", "ok?"));
    ui::setNextAnswer(0);
    QCOMPARE(shell.messageBox("\xC7\xEB\xCC\xEE\xD0\xB4\xD2\xB3\xCA\xFD", "\xCC\xE1\xCA\xBE",
                              kInformationBox, true),
             0);  // 请填写页数 / 提示
    QCOMPARE(ui::shownBoxes().size(), size_t(3));
    QCOMPARE(ui::shownBoxes()[0].message, QStringLiteral("确定？"));
    QCOMPARE(ui::shownBoxes()[0].style, 0x24);
    QCOMPARE(ui::shownBoxes()[0].owner, &window());
    QCOMPARE(ui::shownBoxes()[2].message, QStringLiteral("请填写页数"));
    QCOMPARE(ui::shownBoxes()[2].caption, QStringLiteral("提示"));
    QCOMPARE(ui::shownBoxes()[2].owner, &window());

    std::set<int> drawn;
    for (int i = 0; i < 300; ++i) drawn.insert(shell.randomInRange(1, 3));
    QCOMPARE(drawn, (std::set<int>{1, 2, 3}));
    QCOMPARE(shell.randomInRange(7, 7), 7);

    shell.setPaceScale(0.01);
    QElapsedTimer clock;
    clock.start();
    shell.pause(1000);
    QVERIFY(clock.elapsed() >= 8 && clock.elapsed() < 500);

    // Closing: nobody is left to answer, so no box is shown.
    shell.beginClosing();
    QVERIFY(!shell.confirm("sure?", "ok?"));
    QCOMPARE(shell.messageBox("x", "y", kPlainOkBox, false), -1);
    QCOMPARE(ui::shownBoxes().size(), size_t(3));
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
    control<QLineEdit>(window(), "查找编辑框")->setText(QStringLiteral("报告"));
    control<QLineEdit>(window(), "替换编辑框")->setText(QStringLiteral("总结"));
    bool opened = false;
    bool ownedAndModal = false;
    whenReady([&] { return window().findChild<LoginWindow*>() != nullptr; },
              [&] {
                auto* login = window().findChild<LoginWindow*>();
                opened = true;
                ownedAndModal = login->parentWidget() == &window() && login->isModal() &&
                                QApplication::activeModalWidget() == login;
                QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭")),
                                  Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command(command)), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(ownedAndModal);
    QVERIFY(m_app->shell.loginSession());
    const AppState& state = m_app->state;
    QCOMPARE(state.loggedIn, 0);
    QCOMPARE(state.modeReplace + state.modeAffix + state.modeInsert + state.modeDelete, 0);
    QVERIFY(state.operation.empty());
    QCOMPARE(control<QLabel>(window(), "标签提示")->text(), QStringLiteral("提示信息！"));
    QVERIFY(ui::shownBoxes().empty());
  }
};

NETDISK_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
