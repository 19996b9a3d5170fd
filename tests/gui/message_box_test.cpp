// ownerMessageBox and findProcessWindow over the program's own top-level windows.
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "gui_test_support.h"
#include "ui/answer_seam.h"
#include "ui/message_box.h"

using namespace netdisk;
using netdisk::testing::whenReady;

namespace {

// Presses `button` of the next message box that opens; records what the box showed.
struct BoxPress {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttonCount = 0;
  QWidget* parent = nullptr;
  bool seen = false;
};

void pressOnNextBox(BoxPress& press, QMessageBox::StandardButton button) {
  whenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [&press, button] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              press = {box->windowTitle(),    box->text(),         box->icon(),
                       box->buttons().size(), box->parentWidget(), true};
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
  void cleanup() { ui::clearShownBoxes(); }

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
    QCOMPARE(press.buttonCount, 1);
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
    QTest::newRow("OK/Cancel, Cancel")
        << 0x01 << int(QMessageBox::Cancel) << 1 << int(QMessageBox::NoIcon);
    QTest::newRow("Abort/Retry/Ignore, Abort")
        << 0x12 << int(QMessageBox::Abort) << 2 << int(QMessageBox::Critical);
    QTest::newRow("Retry/Cancel, Retry")
        << 0x35 << int(QMessageBox::Retry) << 3 << int(QMessageBox::Warning);
    QTest::newRow("Abort/Retry/Ignore, Ignore")
        << 0x02 << int(QMessageBox::Ignore) << 4 << int(QMessageBox::NoIcon);
    QTest::newRow("Yes/No, Yes") << 0x24 << int(QMessageBox::Yes) << 5
                                 << int(QMessageBox::Question);
    QTest::newRow("Yes/No/Cancel, No")
        << 0x43 << int(QMessageBox::No) << 6 << int(QMessageBox::Information);
  }

  void resultIsButtonNumberMinusOne() {
    QFETCH(int, style);
    QFETCH(int, button);
    QFETCH(int, result);
    QFETCH(int, icon);
    auto window = shownWindow(QStringLiteral("主"));
    BoxPress press;
    pressOnNextBox(press, QMessageBox::StandardButton(button));
    QCOMPARE(ui::ownerMessageBox(QStringLiteral("?"), style), result);
    QCOMPARE(int(press.icon), icon);
  }

  void answersQueuedThroughTheSeam() {
    auto window = shownWindow(QStringLiteral("主"));
    ui::setNextAnswer(6);
    QCOMPARE(ui::ownerMessageBox(QStringLiteral("删除吗？"), 0x24, QStringLiteral("确认")), 6);
    QCOMPARE(ui::shownBoxes().size(), size_t(1));
    const ui::ShownBox& box = ui::shownBoxes().front();
    QCOMPARE(box.message, QStringLiteral("删除吗？"));
    QCOMPARE(box.caption, QStringLiteral("确认"));
    QCOMPARE(box.style, 0x24);
    QCOMPARE(box.owner, window.get());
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
