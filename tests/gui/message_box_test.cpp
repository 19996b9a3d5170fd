// ownerMessageBox and findProcessWindow over the program's own top-level windows.
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "gui_test_support.h"
#include "ui/message_box.h"

using namespace netdisk;
using netdisk::testing::whenReady;

namespace {

// Presses `button` of the next message box that opens; records what the box showed.
struct BoxPress {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttonTexts;  // in the box's order
  QWidget* parent = nullptr;
  bool seen = false;
};

void pressOnNextBox(BoxPress& press, QMessageBox::StandardButton button) {
  whenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [&press, button] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              QStringList texts;
              for (QAbstractButton* each : box->buttons()) texts.append(each->text());
              press = {box->windowTitle(),  box->text(), box->icon(), texts,
                       box->parentWidget(), true};
              if (QAbstractButton* target = box->button(button)) target->click();
            },
            5000);
}

std::unique_ptr<QWidget> shownWindow(const QString& title) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(title);
  window->resize(200, 100);
  window->show();
  return window;
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Called with only a message and a caption, the box belongs to the frontmost window.
  void ownedByTheFrontmostWindowWithTheInformationIcon() {
    auto back = shownWindow(QStringLiteral("后面"));
    auto front = shownWindow(QStringLiteral("前面"));
    front->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(front.get()));
    BoxPress press;
    pressOnNextBox(press, QMessageBox::Ok);
    const int result =
        ui::ownerMessageBox(QStringLiteral("请填写页数"), std::nullopt, QStringLiteral("提示"));
    QVERIFY(press.seen);
    QCOMPARE(result, 0);
    QCOMPARE(press.parent, front.get());
    QCOMPARE(press.caption, QStringLiteral("提示"));
    QCOMPARE(press.text, QStringLiteral("请填写页数"));
    QCOMPARE(press.icon, QMessageBox::Information);
    QCOMPARE(press.buttonTexts, QStringList{QStringLiteral("确定")});
  }

  void defaultCaptionAndExplicitOwners() {
    auto window = shownWindow(QStringLiteral("主"));
    BoxPress press;
    pressOnNextBox(press, QMessageBox::Ok);
    QCOMPARE(ui::ownerMessageBox(), 0);
    QCOMPARE(press.caption, QStringLiteral("友情提醒"));
    QCOMPARE(press.text, QString());
    QCOMPARE(press.parent, window.get());
    // A null owner given on purpose: the box belongs to no window.
    pressOnNextBox(press, QMessageBox::Ok);
    QCOMPARE(ui::ownerMessageBox(QStringLiteral("不要重复登录！"), 0, QStringLiteral("已登录"),
                                 static_cast<QWidget*>(nullptr)),
             0);
    QCOMPARE(press.parent, nullptr);
    QCOMPARE(press.icon, QMessageBox::NoIcon);
  }

  // The result is the Windows button number minus one.
  void resultIsButtonNumberMinusOne_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("captions");  // every button, in any order
    QTest::newRow("OK/Cancel, Cancel")
        << 0x01 << int(QMessageBox::Cancel) << 1 << int(QMessageBox::NoIcon) << "确定 取消";
    QTest::newRow("Abort/Retry/Ignore, Abort")
        << 0x12 << int(QMessageBox::Abort) << 2 << int(QMessageBox::Critical) << "中止 重试 忽略";
    QTest::newRow("Retry/Cancel, Retry")
        << 0x35 << int(QMessageBox::Retry) << 3 << int(QMessageBox::Warning) << "重试 取消";
    QTest::newRow("Abort/Retry/Ignore, Ignore")
        << 0x02 << int(QMessageBox::Ignore) << 4 << int(QMessageBox::NoIcon) << "中止 重试 忽略";
    QTest::newRow("Yes/No, Yes") << 0x24 << int(QMessageBox::Yes) << 5 << int(QMessageBox::Question)
                                 << "是 否";
    QTest::newRow("Yes/No/Cancel, No")
        << 0x43 << int(QMessageBox::No) << 6 << int(QMessageBox::Information) << "是 否 取消";
  }

  void resultIsButtonNumberMinusOne() {
    QFETCH(int, style);
    QFETCH(int, button);
    QFETCH(int, result);
    QFETCH(int, icon);
    QFETCH(QString, captions);
    auto window = shownWindow(QStringLiteral("主"));
    BoxPress press;
    pressOnNextBox(press, QMessageBox::StandardButton(button));
    QCOMPARE(ui::ownerMessageBox(QStringLiteral("?"), style), result);
    QCOMPARE(int(press.icon), icon);
    // The captions are Chinese whatever the system's language (the order is the style's).
    QStringList expected = captions.split(u' ');
    QStringList shown = press.buttonTexts;
    expected.sort();
    shown.sort();
    QCOMPARE(shown, expected);
  }

  // Without an active window the window activated last owns the box, whatever order Qt keeps
  // its windows in; a tool tip or a pop-up never does (a tool tip deletes itself when hidden,
  // and a box it owned with it).
  void withoutAnActiveWindowTheLatestActivatedOwns_data() {
    QTest::addColumn<bool>("firstActivatedLast");
    QTest::newRow("甲 activated last") << true;
    QTest::newRow("乙 activated last") << false;
  }

  void withoutAnActiveWindowTheLatestActivatedOwns() {
    QFETCH(bool, firstActivatedLast);
    auto first = shownWindow(QStringLiteral("甲"));
    auto second = shownWindow(QStringLiteral("乙"));
    QWidget* last = firstActivatedLast ? first.get() : second.get();
    QWidget* earlier = firstActivatedLast ? second.get() : first.get();
    for (QWidget* window : {earlier, last}) {
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QWidget tip(nullptr, Qt::ToolTip);
    QWidget popup(nullptr, Qt::Popup);
    for (QWidget* passing : {&tip, &popup}) {
      passing->resize(50, 20);
      passing->show();
      passing->activateWindow();
    }
    QTest::qWait(50);
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!QApplication::activeWindow() || QApplication::activeWindow() == &popup);
    QCOMPARE(ui::findProcessWindow(std::nullopt, std::nullopt, 200), last);
    popup.hide();
  }

  void aTimeOutOfZeroLooksAtNoWindow() {
    auto window = shownWindow(QStringLiteral("主"));
    QCOMPARE(ui::findProcessWindow(std::nullopt, std::nullopt, 0), nullptr);
    QCOMPARE(ui::findProcessWindow(std::nullopt, std::nullopt, 50), window.get());
  }

  // -1 counts as no time-out given: the search waits for a window that shows up later.
  void aTimeOutOfMinusOneWaits() {
    QWidget late;
    late.setWindowTitle(QStringLiteral("稍后"));
    QTimer::singleShot(200, &late, [&late] { late.show(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ui::findProcessWindow(std::nullopt, std::nullopt, -1), &late);
    QVERIFY(clock.elapsed() >= 150);
  }

  void hiddenWindowsAreNeverReturned() {
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("隐藏"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ui::findProcessWindow(QStringLiteral("隐藏"), QStringLiteral("QWidget"), 300),
             nullptr);
    QVERIFY(clock.elapsed() >= 300);
  }

  // Title or class filter applies only when both parts are given; then either one suffices.
  void titleAndClassFilter_data() {
    QTest::addColumn<QVariant>("titlePart");
    QTest::addColumn<QVariant>("classPart");
    QTest::addColumn<QString>("expected");  // title of the window found, "" for none
    QTest::newRow("both, title matches")
        << QVariant(QStringLiteral("乙")) << QVariant("NoSuch") << QStringLiteral("乙窗口");
    QTest::newRow("both, class matches")
        << QVariant(QStringLiteral("无此")) << QVariant("QDialog") << QStringLiteral("乙窗口");
    QTest::newRow("both, neither matches")
        << QVariant(QStringLiteral("无此")) << QVariant("NoSuch") << QString();
    QTest::newRow("title only: no filter")
        << QVariant(QStringLiteral("无此")) << QVariant() << QStringLiteral("甲窗口");
    QTest::newRow("class only: no filter")
        << QVariant() << QVariant("NoSuch") << QStringLiteral("甲窗口");
  }

  void titleAndClassFilter() {
    QFETCH(QVariant, titlePart);
    QFETCH(QVariant, classPart);
    QFETCH(QString, expected);
    auto first = shownWindow(QStringLiteral("甲窗口"));
    QDialog second;
    second.setWindowTitle(QStringLiteral("乙窗口"));
    second.show();
    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    auto part = [](const QVariant& value) {
      return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    QWidget* found = ui::findProcessWindow(part(titlePart), part(classPart), 200);
    QCOMPARE(found ? found->windowTitle() : QString(), expected);
  }
};

NETDISK_GUI_TEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
