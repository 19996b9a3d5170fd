// Closing the main window while a command waits ends the command at once and cleanly.
#include <QElapsedTimer>
#include <QPushButton>
#include <memory>

#include "gui_test_support.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::SimProcess;
using netdisk::testing::threadCount;

namespace {

// Closes the window `afterMs` after the click, while the command waits.
void closeLater(QWidget& window, int afterMs) {
  QTimer::singleShot(afterMs, &window, [&window] { window.close(); });
}

// Threads of the HTTP layer may take a moment to go; waits up to a second for the count.
bool threadsBackTo(int count) {
  for (int i = 0; i < 100 && threadCount() > count; ++i) QTest::qWait(10);
  return threadCount() <= count;
}

}  // namespace

class ClosingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;

  std::unique_ptr<DesktopApp> startApp() {
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = m_sim->baseUrl();
    auto app = std::make_unique<DesktopApp>(hosts, std::string(), &testing::dialogs());
    app->window.show();
    return app;
  }

 private slots:
  void initTestCase() {
    m_sim =
        std::make_unique<SimProcess>(std::vector<std::string>{"--demo", "--latency-ms", "5000"});
  }

  void closingDuringAPause() {
    auto app = startApp();
    QVERIFY(QTest::qWaitForWindowExposed(&app->window));
    int pausesLeft = -1;
    app->window.setCommand(Command::Replace, [&] {
      // A rename run's pacing: many long pauses one after the other.
      for (pausesLeft = 10; pausesLeft > 0 && !app->pacer.stopRequested(); --pausesLeft) {
        app->pacer.pause(30000);
      }
    });
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // 停止并退出吗？
    closeLater(app->window, 200);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(app->window.button(Command::Replace), Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(pausesLeft, 9);  // the first pause ended early, the loop saw the stop
    QTRY_VERIFY(!app->window.isVisible());
    QVERIFY(!app->window.busy());
    QCOMPARE(testing::dialogs().shown.back().style & 0x100, 0x100);  // 否 the default
  }

  // Answered 否, the question changes nothing: the command runs on, the window stays.
  void closingCanBeCancelled() {
    auto app = startApp();
    QVERIFY(QTest::qWaitForWindowExposed(&app->window));
    bool stopped = true;
    app->window.setCommand(Command::Replace, [&] {
      app->pacer.pause(400);
      stopped = app->pacer.stopRequested();
    });
    testing::dialogs().answerNext(testing::BoxAnswer::No);
    closeLater(app->window, 100);
    QTest::mouseClick(app->window.button(Command::Replace), Qt::LeftButton);
    QVERIFY(!stopped);
    QVERIFY(app->window.isVisible());
  }

  // The program's own event loop ends too: the command unwinds first, then exec() returns.
  void theProgramEndsWhenClosedDuringACommand() {
    auto app = startApp();
    bool commandEnded = false;
    app->window.setCommand(Command::Delete, [&] {
      app->pacer.pause(30000);
      app->http.get(m_sim->baseUrl() + "/disk/home");
      commandEnded = true;
    });
    QTimer::singleShot(0, &app->window, [&] { app->window.runCommand(Command::Delete); });
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTimer::singleShot(300, &app->window, [&] { app->window.close(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(QApplication::exec(), 0);
    // The request after the pause would take 5 s: given up 3 s after the question.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(commandEnded);
    QVERIFY(!app->window.busy());
  }

  // The request is aborted, the command gets an empty answer, and its thread is gone.
  void closingDuringASlowRequest() {
    const int threadsBefore = threadCount();
    auto app = startApp();
    QVERIFY(QTest::qWaitForWindowExposed(&app->window));
    std::string answer = "not yet";
    std::string afterwards = "not yet";
    app->window.setCommand(Command::Search, [&] {
      answer = app->http.get(m_sim->baseUrl() + "/disk/home").body;
      afterwards = app->http.get(m_sim->baseUrl() + "/").body;
    });
    m_sim->reset();
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    closeLater(app->window, 300);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(app->window.button(Command::Search), Qt::LeftButton);
    // The request may finish within 3 s of the question; after that it is given up.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(answer, std::string());
    QCOMPARE(afterwards, std::string());
    QVERIFY(app->pacer.closing());
    app.reset();
    QVERIFY2(threadsBackTo(threadsBefore), qPrintable(QString::number(threadCount())));
  }
};

NETDISK_GUI_TEST_MAIN(ClosingTest)
#include "closing_test.moc"
