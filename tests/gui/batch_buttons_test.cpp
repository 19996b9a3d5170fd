// The batch buttons of the desktop program against netdisk-sim: one replace run and one delete
// run through the buttons, the delete's confirmation answered through the message-box seam.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <set>

#include "gui_test_support.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "ui/answer_seam.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

constexpr int kYes = 5;  // a yes/no box's yes, as the message box gives it (IDYES - 1)
constexpr int kNo = 6;

std::set<std::string> filesOf(const SimProcess& sim) {
  const nlohmann::json state = sim.state();
  std::set<std::string> paths;
  for (const auto& file : state["files"]) paths.insert(file["path"].get<std::string>());
  return paths;
}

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
  QString cell(int row, int column) {
    return QString::fromStdString(codepage::gbkToUtf8(window().cell(row, column)));
  }

  // Lists the paths as a search would have: rows "等待" and the found arrays.
  void list(const std::vector<std::string>& paths) {
    for (const std::string& utf8 : paths) {
      const Text path = codepage::utf8ToGbk(utf8);
      const Text name = path.substr(path.rfind('/') + 1);
      const int row = window().appendRow();
      window().setCell(row, kNameColumn, name);
      window().setCell(row, kPathColumn, path);
      window().setCell(row, kStatusColumn, codepage::utf8ToGbk("等待"));
      m_app->state.foundNames.push_back(name);
      m_app->state.foundPaths.push_back(path);
    }
  }

 private slots:
  void init() {
    m_sim = std::make_unique<SimProcess>(
        SimProcess::withFiles({"/g/旧报告.txt", "/g/旧照片.jpg", "/g/keep.txt"}));
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = m_sim->baseUrl();
    m_app = std::make_unique<DesktopApp>(hosts);
    m_app->shell.setPaceScale(0);
    testing::logInDirectly(*m_app, *m_sim);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
  }
  void cleanup() {
    ui::clearShownBoxes();
    m_app.reset();
    m_sim.reset();
  }

  void replaceButtonRenamesTheListedFiles() {
    list({"/g/旧报告.txt", "/g/旧照片.jpg"});
    edit("查找编辑框")->setText(QStringLiteral("旧"));
    edit("替换编辑框")->setText(QStringLiteral("新"));
    QTest::mouseClick(window().button(Command::Replace), Qt::LeftButton);

    QCOMPARE(cell(0, kNameColumn), QStringLiteral("新报告.txt"));
    QCOMPARE(cell(0, kStatusColumn), QStringLiteral("成功"));
    QCOMPARE(cell(1, kNameColumn), QStringLiteral("新照片.jpg"));
    QCOMPARE(cell(1, kStatusColumn), QStringLiteral("成功"));
    QCOMPARE(edit("编辑框成功数量")->text(), QStringLiteral("2"));
    QCOMPARE(window().findChild<QLabel*>(QStringLiteral("标签提示"))->text(),
             QStringLiteral("已重命名结束"));
    QCOMPARE(filesOf(*m_sim),
             (std::set<std::string>{"/g/新报告.txt", "/g/新照片.jpg", "/g/keep.txt"}));
    QVERIFY(m_app->state.foundNames.empty());
    QVERIFY(window().button(Command::Replace)->isEnabled());
  }

  void deleteButtonAsksThenDeletesInOneTask() {
    list({"/g/旧报告.txt", "/g/旧照片.jpg"});
    ui::setNextAnswer(kNo);
    QTest::mouseClick(window().button(Command::Delete), Qt::LeftButton);
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 0);
    QCOMPARE(cell(0, kStatusColumn), QStringLiteral("等待"));

    ui::setNextAnswer(kYes);
    QTest::mouseClick(window().button(Command::Delete), Qt::LeftButton);
    QCOMPARE(ui::shownBoxes().size(), size_t(2));
    QCOMPARE(ui::shownBoxes().back().message, QStringLiteral("确定删除 2 个文件吗？"));
    QCOMPARE(requestsTo(*m_sim, "/api/filemanager"), 1);
    QCOMPARE(filesOf(*m_sim), (std::set<std::string>{"/g/keep.txt"}));
    QCOMPARE(cell(0, kStatusColumn), QStringLiteral("成功"));
    QCOMPARE(cell(1, kStatusColumn), QStringLiteral("成功"));
    QCOMPARE(window().findChild<QLabel*>(QStringLiteral("标签提示"))->text(),
             QStringLiteral("删除结束：成功 2，失败 0"));
  }
};

NETDISK_GUI_TEST_MAIN(BatchButtonsTest)
#include "batch_buttons_test.moc"
