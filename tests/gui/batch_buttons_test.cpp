// The batch buttons of the desktop program against netdisk-sim: one replace run and one delete
// run through the buttons, the delete's confirmation answered through the message-box seam.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "gui_test_support.h"
#include "support/sim_process.h"
#include "text/codepage.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

int requestsTo(const SimProcess& sim, const std::string& path) {
  int n = 0;
  for (const auto& request : sim.requests()) n += request["path"] == path;
  return n;
}

}  // namespace

class BatchButtonsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;

  MainWindow& window() { return m_app->window; }
  QLineEdit* edit(const char* name) {
    return window().findChild<QLineEdit*>(QString::fromUtf8(name));
  }
  QString cell(int row, int column) { return testing::cellText(*m_app, row, column); }
  QString status() { return window().findChild<QLabel*>(QStringLiteral("标签提示"))->text(); }

 private slots:
  void init() {
    QVERIFY(testing::startProgram(
        m_sim, m_app, {"/g/旧报告.txt", "/g/旧照片.jpg", "/g/keep.txt", "/旧资料/a.txt"}));
  }
  void cleanup() { testing::stopProgram(m_sim, m_app); }

  // Typing previews the new names; the run asks with the plan's summary and sends exactly the
  // previewed names of the ticked rows.
  void replaceSendsThePreviewedNamesOfTheTickedRows() {
    testing::listPaths(*m_app, {"/g/旧报告.txt", "/g/旧照片.jpg"}, "旧");
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    testing::typeText(edit("替换编辑框"), QStringLiteral("新"));
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("新报告.txt"));
    QCOMPARE(cell(1, ResultModel::NewNameColumn), QStringLiteral("新照片.jpg"));
    m_app->window.resultModel().setData(
        m_app->window.resultModel().index(1, ResultModel::NameColumn), Qt::Unchecked,
        Qt::CheckStateRole);
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);

    QCOMPARE(testing::dialogs().shown.size(), size_t(1));
    QCOMPARE(testing::dialogs().shown[0].message,
             QStringLiteral("将重命名 1 个，跳过 1 个（未选中 1）。\n1 个文件：\n"
                            "  旧报告.txt → 新报告.txt\n开始重命名吗？"));
    // The run's outcomes stay shown: the name as it was listed, the new one, and what happened.
    QCOMPARE(cell(0, ResultModel::NameColumn), QStringLiteral("旧报告.txt"));
    QCOMPARE(cell(0, ResultModel::NewNameColumn), QStringLiteral("新报告.txt"));
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("成功"));
    QCOMPARE(cell(0, ResultModel::PathColumn), QStringLiteral("/g/新报告.txt"));  // where it is now
    QCOMPARE(cell(1, ResultModel::StatusColumn), QStringLiteral("跳过"));
    QCOMPARE(cell(1, ResultModel::PathColumn), QStringLiteral("/g/旧照片.jpg"));
    QCOMPARE(cell(1, ResultModel::ReasonColumn), QStringLiteral("未选中"));
    QCOMPARE(edit("编辑框成功数量")->text(), QStringLiteral("1"));
    QCOMPARE(status(), QStringLiteral("已重命名结束：成功 1，失败 0，跳过 1"));
    QCOMPARE(testing::filesOf(*m_sim), (std::set<std::string>{"/g/新报告.txt", "/g/旧照片.jpg",
                                                              "/g/keep.txt", "/旧资料/a.txt"}));
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 1);
    auto* progress = window().findChild<QProgressBar*>(QStringLiteral("进度条"));
    QCOMPARE(progress->format(), QStringLiteral("成功 1，失败 0，跳过 1（共 2）"));
    QCOMPARE(progress->value(), 2);
    QCOMPARE(progress->maximum(), 2);
    auto* summary = window().findChild<QLabel*>(QStringLiteral("计划摘要标签"));
    QCOMPARE(summary->text(), QStringLiteral("以上是这次的结果；修改输入或重新查找后显示预览"));
    QVERIFY(window().button(Command::Replace)->isEnabled());
    QVERIFY(
        window().grab().save(testing::screenshotPath(QStringLiteral("main_window_after_run.png"))));
    // An edit brings the preview back, over the files as the account now holds them.
    testing::typeText(edit("替换编辑框"), QStringLiteral("x"));
    QVERIFY(!testing::shownBatch(*m_app));
    QCOMPARE(cell(0, ResultModel::NameColumn), QStringLiteral("新报告.txt"));
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("等待"));
    QVERIFY(summary->text().startsWith(QStringLiteral("将重命名")));
  }

  // An edit made while the run waits does not change what it sends.
  void theInputsAreCapturedAtTheClick() {
    testing::listPaths(*m_app, {"/g/旧报告.txt", "/g/旧照片.jpg"}, "旧");
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    m_app->pacer.setPaceScale(0.01);  // a pause after the first task, to edit during
    testing::whenReady([&] { return requestsTo(*m_sim, "/api/filemanager") == 1; },
                       [&] { edit("替换编辑框")->setText(QStringLiteral("坏")); });
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim), (std::set<std::string>{"/g/新报告.txt", "/g/新照片.jpg",
                                                              "/g/keep.txt", "/旧资料/a.txt"}));
  }

  // A task that never ends: its rows are looked up in the account, the count shown while they
  // are, and they end "未知" (never "失败"), saying that the account showed them not done.
  void rowsNoAnswerSettledAreLookedUpAndEndUnknown() {
    // Polling gives up after half a second.
    QVERIFY(testing::startProgram(m_sim, m_app, {"/n/旧 1.txt", "/n/旧 2.txt"},
                                  {"--task-never-ends"}, {}, 0.002));
    testing::listPaths(*m_app, {"/n/旧 1.txt", "/n/旧 2.txt"}, "旧");
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    window().findChild<QSpinBox*>(QStringLiteral("每个任务文件数框"))->setValue(2);
    // While the task goes on: its rows are 处理中, the bar counts them so, and the status says
    // how long it has been waited for and what comes next.
    QString waitedStatus, waitedProgress, waitedRow;
    testing::whenReady([&] { return status().startsWith(QStringLiteral("网盘仍在处理")); },
                       [&] {
                         waitedStatus = status();
                         waitedRow = cell(0, ResultModel::StatusColumn);
                         waitedProgress =
                             window().findChild<QProgressBar*>(QStringLiteral("进度条"))->format();
                         window().grab().save(
                             testing::screenshotPath(QStringLiteral("main_window_task_waits.png")));
                       });
    QString seen;
    QString progress;
    testing::whenReady([&] { return status().startsWith(QStringLiteral("正在确认")); },
                       [&] {
                         seen = status();
                         progress =
                             window().findChild<QProgressBar*>(QStringLiteral("进度条"))->format();
                         window().grab().save(
                             testing::screenshotPath(QStringLiteral("main_window_confirming.png")));
                       });
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QVERIFY2(waitedStatus.contains(QRegularExpression(QStringLiteral(
                 "^网盘仍在处理（已等待 \\d+ (秒|分钟)）；最多再等 .*，之后逐个核对结果$"))),
             qPrintable(waitedStatus));
    QCOMPARE(waitedRow, QStringLiteral("处理中"));
    QCOMPARE(waitedProgress.left(waitedProgress.indexOf(QStringLiteral("（共 2）")) + 5),
             QStringLiteral("成功 0，失败 0，处理中 2（共 2）"));
    // Each round of lookups is named, and the pause before the next counted down.
    QVERIFY2(seen.contains(QRegularExpression(
                 QStringLiteral("^正在确认 0/2（第 \\d+ 轮）(……|，\\d+ 秒后再查一次)$"))),
             qPrintable(seen));
    // Rows waiting for their lookup are not done yet: no time left is guessed from them.
    QCOMPARE(progress, QStringLiteral("成功 0，失败 0，未知 2（共 2）"));
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("未知"));
    QCOMPARE(cell(0, ResultModel::ReasonColumn),
             QStringLiteral("未收到结果，核对网盘时尚未完成（重试或继续时会先核对）"));
    QCOMPARE(status(), QStringLiteral("已重命名结束：成功 0，失败 0，未知 2"));
    QVERIFY(requestsTo(*m_sim, "/api/list") >= 20);
  }

  // No record, no run: the window says why in a box, and nothing is sent.
  void aRunWhoseRecordCannotBeWrittenDoesNotStart() {
    QTemporaryDir state;
    const QString blocked = state.path() + QStringLiteral("/blocked");
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = m_sim->baseUrl();
    m_app =
        std::make_unique<DesktopApp>(hosts, blocked.toStdString() + "/runs", &testing::dialogs());
    m_app->pacer.setPaceScale(0);
    testing::logInDirectly(*m_app, *m_sim);
    window().show();
    testing::listPaths(*m_app, {"/g/旧报告.txt"}, "旧");
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the plan's summary
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the note that it could not start
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 0);
    const QString note = testing::dialogs().shown.back().message;
    QVERIFY2(note.startsWith(QStringLiteral("操作记录无法写入（") + blocked), qPrintable(note));
    QVERIFY2(note.endsWith(QStringLiteral("为了能撤销和继续，没有发送任何请求。")),
             qPrintable(note));
    QCOMPARE(cell(0, ResultModel::StatusColumn), QStringLiteral("跳过"));
    QCOMPARE(cell(0, ResultModel::ReasonColumn), QStringLiteral("操作记录无法写入，未发送"));
  }

  void deleteAsksWithTheCountsAndNoAsTheDefault() {
    testing::listPaths(*m_app, {"/g/旧报告.txt", "/g/旧照片.jpg", "/旧资料"}, "旧", {"/旧资料"});
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    // A rename preview in the rows; its trailing space makes every row red.
    QTest::keyClicks(edit("替换编辑框"), QStringLiteral(" "));
    QCOMPARE(cell(0, ResultModel::ReasonColumn), QStringLiteral("新文件名首尾有空格"));
    // The box is shown for real: the rows and the line under them are read while it asks,
    // then 否.
    QString summaryWhileAsked;
    QStringList rowsWhileAsked;
    testing::whenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                       [&] {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         summaryWhileAsked =
                             window().findChild<QLabel*>(QStringLiteral("计划摘要标签"))->text();
                         for (int row = 0; row < 3; ++row)
                           rowsWhileAsked << cell(row, ResultModel::NewNameColumn) + "|" +
                                                 cell(row, ResultModel::ReasonColumn);
                         box->button(QMessageBox::No)->click();
                       });
    QTest::mouseClick(window().button(Command::Delete), Qt::LeftButton);
    QCOMPARE(summaryWhileAsked, QStringLiteral("将删除 2 个，跳过 1 个（文件夹 1）"));
    QCOMPARE(rowsWhileAsked.join(';'),
             QStringLiteral("旧报告.txt|;旧照片.jpg|;旧资料|文件夹（未选“包括文件夹”）"));
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 0);
    QCOMPARE(
        testing::dialogs().shown.back().message,
        QStringLiteral("确定删除 2 个文件吗？\n  /g/旧报告.txt\n  /g/旧照片.jpg"
                       "\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。"));
    QCOMPARE(testing::dialogs().shown.back().style & 0x100, 0x100);  // 否 is the default button
    QCOMPARE(status(), QStringLiteral("已取消删除"));

    window().findChild<QCheckBox*>(QStringLiteral("包括文件夹复选框"))->setChecked(true);
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Delete), Qt::LeftButton);
    QCOMPARE(
        testing::dialogs().shown.back().message,
        QStringLiteral("确定删除 2 个文件和 1 个文件夹吗？\n  /g/旧报告.txt\n  /g/旧照片.jpg"
                       "\n  /旧资料（文件夹）\n文件夹将连同其中的全部内容一起删除。"
                       "\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。"));
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 1);
    QCOMPARE(testing::filesOf(*m_sim), (std::set<std::string>{"/g/keep.txt"}));
    for (int row = 0; row < 3; ++row)
      QCOMPARE(cell(row, ResultModel::StatusColumn), QStringLiteral("成功"));
    QCOMPARE(status(), QStringLiteral("删除结束：成功 3，失败 0"));
  }

  // The login expires in the middle of a run: the window says so, the login window (answered
  // through its seam) logs in anew, and the run goes on at the same row.
  void aRunGoesOnAfterTheLoginExpiredAndANewOne() {
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) paths.push_back("/e/旧 " + std::to_string(i) + ".txt");
    m_sim = std::make_unique<SimProcess>(
        SimProcess::withFiles(paths, {"--quiet", "--expire-session-after", "6"}));
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = m_sim->baseUrl();
    m_app = std::make_unique<DesktopApp>(hosts, std::string(), &testing::dialogs());
    m_app->pacer.setPaceScale(0);
    testing::logInDirectly(*m_app, *m_sim);
    std::vector<std::string> reasons;
    size_t requestsAtLogin = 0;
    m_app->login.setLoginSeam([&](const Text& why) {
      reasons.push_back(codepage::gbkToUtf8(why));
      requestsAtLogin = m_sim->requests().size();
      // The user logs in again in the window (the simulator's data stays as it is).
      const testing::SimSession session = m_sim->login();
      testing::addLoginCookies(m_app->cookies, m_sim->baseUrl(), session.cookie);
      testing::dialogs().answerNext(
          testing::BoxAnswer::Ok);  // for the note of a next expiry, if one comes
      return true;
    });
    testing::listPaths(*m_app, paths, "旧");
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);  // the plan's summary
    testing::dialogs().answerNext(testing::BoxAnswer::Ok);   // 登录已失效，请重新登录
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);

    QVERIFY(!reasons.empty());
    QCOMPARE(reasons[0], std::string("登录已失效，请重新登录"));
    bool saidWhy = false;
    for (const testing::ShownBox& box : testing::dialogs().shown)
      saidWhy = saidWhy || box.message == QStringLiteral("登录已失效，请重新登录");
    QVERIFY(saidWhy);
    for (int row = 0; row < 8; ++row)
      QCOMPARE(cell(row, ResultModel::StatusColumn), QStringLiteral("成功"));
    std::set<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.insert("/e/新 " + std::to_string(i) + ".txt");
    QCOMPARE(testing::filesOf(*m_sim), expected);
    // The request that was refused is the last one before the new login.
    QVERIFY(requestsAtLogin > 0);
  }
};

NETDISK_GUI_TEST_MAIN(BatchButtonsTest)
#include "batch_buttons_test.moc"
