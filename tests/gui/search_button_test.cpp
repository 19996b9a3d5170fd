// The search button of the desktop program against netdisk-sim: one search through the button,
// the rows checked against the simulator's files, the buttons off while it runs.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <cstdio>
#include <map>
#include <memory>

#include "app/result_list.h"
#include "gui_test_support.h"
#include "support/sim_process.h"
#include "text/codepage.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

// Builds the simulator's account of 255 files: 250 whose names hold the keyword 年度报告, such as i=7
// giving "/课程/第007讲 年度报告 v1.0.txt", and one unrelated file under /其他 for each i of 0, 50, 100, 150
// and 200.
std::vector<std::string> accountPaths() {
  std::vector<std::string> paths;
  for (int i = 0; i < 250; ++i) {
    char path[96];
    std::snprintf(path, sizeof path, "/课程/第%03d讲 年度报告 v1.%d.txt", i, i % 7);
    paths.push_back(path);
    if (i % 50 == 0) paths.push_back("/其他/无关 " + std::to_string(i) + ".txt");
  }
  return paths;
}

}  // namespace

class SearchButtonTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;

  MainWindow& window() { return m_app->window; }
  // Reads a field by object name, trying a line edit first and a label second.
  QString text(const char* name) {
    if (auto* edit = window().findChild<QLineEdit*>(QString::fromUtf8(name))) return edit->text();
    return window().findChild<QLabel*>(QString::fromUtf8(name))->text();
  }
  std::string cell(int row, int column) {
    return testing::cellText(*m_app, row, column).toStdString();
  }

 private slots:
  // Runs before each test slot and starts a fresh simulator and program on the account above;
  // cleanup stops both after each slot.
  void init() {
    // Every answer takes a while, so that the run can be watched while it waits.
    QVERIFY(testing::startProgram(m_sim, m_app, accountPaths(), {"--latency-ms", "60"}));
  }
  void cleanup() { testing::stopProgram(m_sim, m_app); }

  void searchButtonListsTheMatchingFiles() {
    window()
        .findChild<QLineEdit*>(QStringLiteral("查找编辑框"))
        ->setText(QStringLiteral("年度报告"));
    window().findChild<QSpinBox*>(QStringLiteral("编辑框1"))->setValue(2);
    testing::typeText(window().findChild<QLineEdit*>(QStringLiteral("替换编辑框")),
                      QStringLiteral("年度总结"));

    // Seen while the second page is being fetched: the first page listed with its preview,
    // the pages and rows counted, buttons off.
    bool watched = false, commandsOff = true, stopOn = false;
    QString statusDuring, countDuring, progressDuring;
    std::string newNameDuring;
    // The probe is armed before the click so that it fires while the search the click starts is
    // still busy, once at least 100 rows are listed.
    testing::whenReady(
        [&] { return window().resultModel().rowCount() >= 100 && window().busy(); },
        [&] {
          watched = true;
          // commandsOff starts true and is ANDed per button, so one enabled command button makes
          // it false.
          for (QPushButton* push : window().commandButtons())
            commandsOff = commandsOff && !push->isEnabled();
          stopOn = window().findChild<QPushButton*>(QStringLiteral("停止按钮"))->isEnabled();
          statusDuring = text("标签提示");
          countDuring = text("数量编辑框3");
          progressDuring = window().findChild<QProgressBar*>(QStringLiteral("进度条"))->format();
          newNameDuring = cell(0, ResultModel::NewNameColumn);
        });
    QTest::mouseClick(window().button(Command::Search), Qt::LeftButton);

    QVERIFY(watched);
    QVERIFY(commandsOff);
    QVERIFY(stopOn);
    QCOMPARE(statusDuring, QStringLiteral("搜索中……"));
    QCOMPARE(countDuring, QStringLiteral("100"));
    QCOMPARE(progressDuring, QStringLiteral("第 1 页，已列出 100"));
    // The preview is the row's name with the first 年度报告 swapped for the typed 年度总结, e.g. "第000讲
    // 年度报告 v1.0.txt" becomes "第000讲 年度总结 v1.0.txt".
    std::string expected = cell(0, ResultModel::NameColumn);
    expected.replace(expected.find("年度报告"), std::string("年度报告").size(), "年度总结");
    QCOMPARE(newNameDuring, expected);

    // Of the 250 matching files only 200 are listed, which is why the status says more results
    // remain unlisted.
    QCOMPARE(window().resultModel().rowCount(), 200);
    // The list followed the pages while they came; once listed it shows its first rows.
    QCOMPARE(window()
                 .findChild<ResultList*>(QStringLiteral("超级列表框1"))
                 ->verticalScrollBar()
                 ->value(),
             0);
    QCOMPARE(text("标签提示"), QStringLiteral("查找完毕！还有更多结果，未全部列出"));
    QCOMPARE(text("数量编辑框3"), QStringLiteral("200"));
    // Maps each simulator path to its name, so every listed row is checked to exist at its path
    // with the same name and to be waiting.
    std::map<std::string, std::string> files;
    const nlohmann::json state = m_sim->state();
    for (const auto& file : state["files"]) files[file["path"]] = file["name"];
    for (int row = 0; row < window().resultModel().rowCount(); ++row) {
      const auto file = files.find(cell(row, ResultModel::PathColumn));
      QVERIFY2(file != files.end(), cell(row, ResultModel::PathColumn).c_str());
      QCOMPARE(cell(row, ResultModel::NameColumn), file->second);
      QCOMPARE(cell(row, ResultModel::StatusColumn), std::string("等待"));
    }
    QCOMPARE(m_app->state.listing.size(), size_t(200));

    // Exactly two search requests are expected, for page 1 and then page 2, matching the two pages
    // listed.
    std::vector<std::string> pages;
    for (const auto& request : m_sim->requests())
      if (request["path"] == "/api/search") pages.push_back(request["query"]);
    QCOMPARE(pages.size(), size_t(2));
    QVERIFY(pages[0].find("&page=1&") != std::string::npos);
    QVERIFY(pages[1].find("&page=2&") != std::string::npos);
    // Once the search ends, every command button is enabled again.
    for (QPushButton* push : window().commandButtons()) QVERIFY(push->isEnabled());
  }
};

NETDISK_GUI_TEST_MAIN(SearchButtonTest)
#include "search_button_test.moc"
