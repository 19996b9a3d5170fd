// The record of the runs in the desktop program: the offer to resume at start-up, undo and
// retry from the main window and from the history window, export.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <memory>
#include <set>

#include "app/history_model.h"
#include "app/history_window.h"
#include "gui_test_support.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

class HistoryTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;
  QTemporaryDir m_runs;

  MainWindow& window() { return m_app->window; }

  // The header of a replace of 旧 by 新 that demo made with this simulator.
  RunHeader interruptedRename() const {
    RunHeader header;
    header.kind = RunKind::Replace;
    header.account = "demo";
    header.host = m_sim->baseUrl();
    header.keyword = codepage::utf8ToGbk("旧");
    header.rename = replaceRequest(codepage::utf8ToGbk("旧"), codepage::utf8ToGbk("新"));
    return header;
  }
  // Records a run of `header` over 旧 1 and 旧 2 that ended (was killed) with its first row's
  // request out and no answer (`firstDone`: with its success recorded, the second not sent).
  bool recordInterruptedRun(const RunHeader& header, bool firstDone = false) {
    testing::listPaths(*m_app, {"/h/旧 1.txt", "/h/旧 2.txt"}, "旧");
    Batch batch;
    batch.listing = m_app->state.listing;
    batch.plan = planRename(batch.listing, header.rename);
    std::string why;
    auto journal = RunJournal::begin(m_app->journalFolder, header, batch, why);
    if (!journal) return false;
    journal->sending({0});
    if (firstDone) journal->decided(0, {RowStatus::Success, std::nullopt, RowNote::None});
    return true;
  }
  QPushButton* button(const char* name) {
    return window().findChild<QPushButton*>(QString::fromUtf8(name));
  }

 private slots:
  void init() {
    QVERIFY(m_runs.isValid());
    QVERIFY(testing::startProgram(m_sim, m_app, {"/h/旧 1.txt", "/h/旧 2.txt", "/h/keep.txt"}, {},
                                  m_runs.path().toStdString() + "/runs"));
  }
  void cleanup() {
    testing::stopProgram(m_sim, m_app);
    QDir(m_runs.path()).removeRecursively();
  }

  // A run that did not end belongs to an account: it is offered after that account's login
  // (another account's run is not), naming what it was; the resume sends what it had left.
  void anInterruptedRunIsOfferedAfterItsAccountsLogin() {
    // The program ended with the first row's request out and no answer; then a newer run of
    // another account ended so too: never offered to demo.
    const RunHeader header = interruptedRename();
    QVERIFY(recordInterruptedRun(header));
    RunHeader someoneElse = header;
    someoneElse.account = "other";
    QVERIFY(recordInterruptedRun(someoneElse));
    // Before a login nothing is offered: the runs belong to accounts.
    m_app->state.session = Session::None;
    m_app->offerResume();
    QVERIFY(testing::dialogs().shown.empty());

    m_app->login.setLoginSeam([](const Text&) { return true; });
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // 继续吗？
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the plan's summary
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QTRY_VERIFY(testing::dialogs().shown.size() >= 2);
    const QString offer = testing::dialogs().shown[0].message;
    QVERIFY2(offer.startsWith(
                 QStringLiteral("上次的批量操作未完成：替换 “旧”→“新”（查找“旧”），开始于 ")),
             qPrintable(offer));
    QVERIFY2(offer.contains(QStringLiteral("，已完成 0/2（成功 0，失败 0，未知 1）。继续吗？")),
             qPrintable(offer));
    QTRY_COMPARE(testing::filesOf(*m_sim),
                 (std::set<std::string>{"/h/新 1.txt", "/h/新 2.txt", "/h/keep.txt"}));
    QTRY_VERIFY(listRuns(m_app->journalFolder)[1].ended());
    // The other account's run is still there, never offered.
    QCOMPARE(testing::dialogs().shown.size(), size_t(2));
    QVERIFY(!listRuns(m_app->journalFolder)[0].ended());
  }

  // The main window offers 继续 wherever it offers 撤销 and 重试失败项: for an interrupted run.
  void anInterruptedRunIsOfferedForResumeInTheMainWindow() {
    QVERIFY(recordInterruptedRun(interruptedRename()));  // killed with its first request out
    m_app->noteLastRun();
    QVERIFY(button("继续按钮")->isVisible());
    QVERIFY(button("重试失败项按钮")->isVisible());
    QVERIFY(button("撤销按钮")->isVisible());
    QVERIFY(button("撤销按钮")->toolTip().startsWith(QStringLiteral("撤销：替换")));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the plan's summary
    QTest::mouseClick(button("继续按钮"), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/h/新 1.txt", "/h/新 2.txt", "/h/keep.txt"}));
    QVERIFY(!button("继续按钮")->isVisible());  // it has ended
  }

  // After 继续 the list and the counts are the whole run's, not only the rows the resume sent.
  void aResumedRunIsShownWhole() {
    // The account as the first task left it.
    QVERIFY(testing::startProgram(m_sim, m_app, {"/h/新 1.txt", "/h/旧 2.txt", "/h/keep.txt"}, {},
                                  m_runs.path().toStdString() + "/runs"));
    QVERIFY(recordInterruptedRun(interruptedRename(), /*firstDone=*/true));
    m_app->noteLastRun();
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the plan's summary
    QTest::mouseClick(button("继续按钮"), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/h/新 1.txt", "/h/新 2.txt", "/h/keep.txt"}));
    QCOMPARE(window().resultModel().rowCount(), 2);
    for (int row = 0; row < 2; ++row)
      QCOMPARE(testing::cellText(*m_app, row, ResultModel::StatusColumn), QStringLiteral("成功"));
    QCOMPARE(window().findChild<QProgressBar*>(QStringLiteral("进度条"))->format(),
             QStringLiteral("成功 2，失败 0（共 2）"));
    QCOMPARE(window().findChild<QLabel*>(QStringLiteral("标签提示"))->text(),
             QStringLiteral("整个操作：成功 2，失败 0"));
    QCOMPARE(window().findChild<QLineEdit*>(QStringLiteral("编辑框成功数量"))->text(),
             QStringLiteral("2"));
  }

  // After a run the main window offers its undo; the history window too, and exports it.
  void undoFromTheWindowAndFromTheHistory() {
    QVERIFY(!button("撤销按钮")->isVisible());
    testing::listPaths(*m_app, {"/h/旧 1.txt", "/h/旧 2.txt"}, "旧");
    window().findChild<QLineEdit*>(QStringLiteral("查找编辑框"))->setText(QStringLiteral("旧"));
    window().findChild<QLineEdit*>(QStringLiteral("替换编辑框"))->setText(QStringLiteral("新"));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/h/新 1.txt", "/h/新 2.txt", "/h/keep.txt"}));
    QVERIFY(button("撤销按钮")->isVisible());
    QVERIFY(!button("重试失败项按钮")->isVisible());

    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(button("撤销按钮"), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/h/旧 1.txt", "/h/旧 2.txt", "/h/keep.txt"}));

    // The history lists both runs, newest first: undo the undo from there.
    const QString exported = m_runs.path() + QStringLiteral("/run.csv");
    testing::dialogs().fileNames.push_back(exported);
    bool sawTwoRuns = false;
    QString undoText, renameText, renameTime, renameResult, undoTime;
    testing::whenReady(
        [&] { return window().findChild<HistoryWindow*>() != nullptr; },
        [&] {
          auto* history = window().findChild<HistoryWindow*>();
          auto* table = history->findChild<QTableView*>(QStringLiteral("操作记录列表"));
          QAbstractItemModelTester tester(table->model(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
          const QAbstractItemModel& runs = *table->model();
          sawTwoRuns = runs.rowCount() == 2;
          if (sawTwoRuns) {
            undoText = runs.index(0, HistoryModel::RunColumn).data().toString();
            undoTime = runs.index(0, HistoryModel::TimeColumn).data().toString();
            renameText = runs.index(1, HistoryModel::RunColumn).data().toString();
            renameTime = runs.index(1, HistoryModel::TimeColumn).data().toString();
            renameResult = runs.index(1, HistoryModel::ResultColumn).data().toString();
          }
          testing::dialogs().answerNext(testing::BoxAnswer::Ok);  // where it was written
          QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("导出记录按钮")),
                            Qt::LeftButton);
          testing::dialogs().answerNext(testing::BoxAnswer::Yes);
          QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("撤销记录按钮")),
                            Qt::LeftButton);
        });
    QTest::mouseClick(button("操作记录按钮"), Qt::LeftButton);
    QVERIFY(sawTwoRuns);
    // Each run in words: the operation, its rule, the search; an undo names the run it undid.
    QCOMPARE(renameText, QStringLiteral("替换 “旧”→“新”，查找“旧”"));
    QCOMPARE(renameResult, QStringLiteral("成功 2，失败 0（共 2）"));
    QCOMPARE(undoText, QStringLiteral("撤销：%1（%2）").arg(renameText, renameTime));
    QTRY_COMPARE(testing::filesOf(*m_sim),
                 (std::set<std::string>{"/h/新 1.txt", "/h/新 2.txt", "/h/keep.txt"}));
    QFile csv(exported);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF文件名,新文件名,路径,状态,错误号,原因"));
    // The export proposed a name to read, and said where it wrote.
    QCOMPARE(testing::dialogs().proposedNames.size(), size_t(1));
    const QString proposed = QFileInfo(testing::dialogs().proposedNames[0]).fileName();
    QCOMPARE(proposed, QStringLiteral("操作记录 %1 撤销.csv").arg(undoTime.left(16).remove(u':')));
    bool told = false;
    for (const auto& box : testing::dialogs().shown)
      told = told || box.message == QStringLiteral("已导出 2 行到 ") + exported;
    QVERIFY(told);
    testing::dialogs().fileNames.clear();
  }

  // A delete of files and a folder is taken back from 操作记录: every entry comes back from the
  // recycle bin; one whose name another file took meanwhile fails, saying so.
  void undoOfADeleteFromTheHistory() {
    testing::stopProgram(m_sim, m_app);
    QVERIFY(testing::startProgram(
        m_sim, m_app,
        {"/d/旧 1.txt", "/d/旧 2.txt", "/d/旧 3.txt", "/d/旧夹/a.txt", "/d/旧夹/b.txt", "/d/x.txt"},
        {}, m_runs.path().toStdString() + "/runs"));
    // Searched for real: a restore needs each entry's id.
    window().findChild<QLineEdit*>(QStringLiteral("查找编辑框"))->setText(QStringLiteral("旧"));
    QTest::mouseClick(window().button(Command::Search), Qt::LeftButton);
    QCOMPARE(m_app->state.listing.size(), size_t(4));  // 3 files and the folder
    window().findChild<QCheckBox*>(QStringLiteral("包括文件夹复选框"))->setChecked(true);
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Delete), Qt::LeftButton);
    QVERIFY(testing::dialogs().shown.back().message.contains(QStringLiteral("回收站")));
    QCOMPARE(testing::filesOf(*m_sim), std::set<std::string>{"/d/x.txt"});
    QVERIFY(button("撤销按钮")->isVisible());  // a delete can be taken back too
    // Another file takes the name of one of them.
    const testing::SimSession s = m_sim->login();
    const auto task = nlohmann::json::parse(
        m_sim
            ->post("/api/filemanager?opera=rename&async=2" + s.apiQuery(),
                   "filelist=%5B%7B%22path%22%3A%22%2Fd%2Fx.txt%22%2C%22newname%22%3A%22%E6%97%A7"
                   "%202.txt%22%7D%5D",
                   s.cookie)
            .body);
    for (int i = 0; i < 5; ++i)
      m_sim->post("/share/taskquery?taskid=" + std::to_string(task["taskid"].get<std::uint64_t>()) +
                      s.apiQuery(),
                  "", s.cookie);

    testing::whenReady([&] { return window().findChild<HistoryWindow*>() != nullptr; },
                       [&] {
                         auto* history = window().findChild<HistoryWindow*>();
                         testing::dialogs().answerNext(testing::BoxAnswer::Yes);
                         QTest::mouseClick(
                             history->findChild<QPushButton*>(QStringLiteral("撤销记录按钮")),
                             Qt::LeftButton);
                       });
    QTest::mouseClick(button("操作记录按钮"), Qt::LeftButton);
    QTRY_COMPARE(testing::filesOf(*m_sim),
                 (std::set<std::string>{"/d/旧 1.txt", "/d/旧 2.txt", "/d/旧 3.txt",
                                        "/d/旧夹/a.txt", "/d/旧夹/b.txt"}));
    QTRY_VERIFY(testing::shownBatch(*m_app) &&
                testing::shownBatch(*m_app)->run.end == RunEnd::Finished);
    bool sawTaken = false;
    for (int row = 0; row < window().resultModel().rowCount(); ++row) {
      if (testing::cellText(*m_app, row, ResultModel::PathColumn) != QStringLiteral("/d/旧 2.txt"))
        continue;
      sawTaken = true;
      QCOMPARE(testing::cellText(*m_app, row, ResultModel::StatusColumn), QStringLiteral("失败"));
      QCOMPARE(testing::cellText(*m_app, row, ResultModel::ReasonColumn),
               QStringLiteral("同名文件已存在"));
    }
    QVERIFY(sawTaken);
    QVERIFY(window().grab().save(
        testing::screenshotPath(QStringLiteral("main_window_delete_undone.png"))));
  }
};

NETDISK_GUI_TEST_MAIN(HistoryTest)
#include "history_test.moc"
