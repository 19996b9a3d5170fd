// 功能五 against netdisk-sim: a chain of rules built in the panel, its preview following every
// edit and the list's order, filters, a rename table, 方案 kept between runs, and the run with
// its undo checked in the simulator's account.
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <set>

#include "app/history_model.h"
#include "app/result_list.h"
#include "app/rules_panel.h"
#include "batch/run_texts.h"
#include "gui_test_support.h"
#include "journal/run_reader.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

const std::vector<std::string> kEpisodes = {"/tv/Show.S01E02.720p.mkv", "/tv/Show.S01E01.720p.MP4",
                                            "/tv/Show.S01E03.720p.mkv", "/tv/Show.720p.txt"};

}  // namespace

class RulesPanelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;
  QTemporaryDir m_files;

  MainWindow& window() { return m_app->window; }
  RulesPanel& panel() { return window().rulesPanel(); }
  template <typename Widget>
  Widget* control(const char* name) {
    auto* widget = window().findChild<Widget*>(QString::fromUtf8(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  QString newName(int row) { return testing::cellText(*m_app, row, ResultModel::NewNameColumn); }
  QString status(int row) { return testing::cellText(*m_app, row, ResultModel::StatusColumn); }
  QString reason(int row) { return testing::cellText(*m_app, row, ResultModel::ReasonColumn); }
  // Adds a rule through 添加规则's menu, by the menu entry's text.
  void addRule(const QString& entry) {
    const QList<QAction*> actions = control<QToolButton>("添加规则按钮")->menu()->actions();
    for (QAction* action : actions)
      if (action->text() == entry) return action->trigger();
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + entry));
  }
  void type(const char* field, const QString& text) {
    auto* edit = control<QLineEdit>(field);
    edit->clear();
    testing::typeText(edit, text);
  }
  QStringList listedRules() {
    QStringList texts;
    auto* list = control<QListWidget>("规则列表");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  // The episodes' chain: drop ".720p", number the episodes two digits wide, lower case.
  void buildEpisodeChain() {
    addRule(QStringLiteral("替换文字"));
    type("规则查找框", QStringLiteral(".720p"));
    addRule(QStringLiteral("正则表达式"));
    type("规则查找框", QStringLiteral("^(?<show>\\w+)\\.S01E\\d+"));
    type("规则替换框", QStringLiteral("${show} S01E${padding=2}"));
    addRule(QStringLiteral("大小写"));
  }

 private slots:
  void init() {
    QFile::remove(RulesPanel::presetsFile());
    QVERIFY(testing::startProgram(m_sim, m_app, kEpisodes));
  }
  void cleanup() { testing::stopProgram(m_sim, m_app); }

  // Rules added through the menu preview at once, in the order they stand; the filters leave the
  // text file out, and the counter numbers the episodes in the order the list shows them. The
  // run renames exactly the previewed names, and undo brings the account back.
  void aChainPreviewsRunsAndUndoes() {
    testing::listPaths(*m_app, kEpisodes, "");
    buildEpisodeChain();
    control<QComboBox>("筛选类型框")->setCurrentIndex(1);  // 只文件
    type("扩展名筛选框", QStringLiteral("mkv, mp4"));
    QCOMPARE(listedRules().size(), 3);
    QVERIFY(listedRules()[1].startsWith(QStringLiteral("2. ")));
    QCOMPARE(control<QLabel>("规则问题标签")->text(), QString());
    // Listing order: E02, E01, E03; the counter follows it.
    QCOMPARE(newName(0), QStringLiteral("show s01e01.mkv"));
    QCOMPARE(newName(1), QStringLiteral("show s01e02.MP4"));
    QCOMPARE(newName(2), QStringLiteral("show s01e03.mkv"));
    QCOMPARE(reason(3), QStringLiteral("不符合筛选条件"));
    // Sorted by name, the counter counts in the shown order.
    control<ResultList>("超级列表框1")->sortByColumn(ResultModel::NameColumn, Qt::AscendingOrder);
    QCOMPARE(newName(1), QStringLiteral("show s01e01.MP4"));
    QCOMPARE(newName(0), QStringLiteral("show s01e02.mkv"));
    QCOMPARE(newName(2), QStringLiteral("show s01e03.mkv"));
    // Moving the case rule first: the regex is case-sensitive, so it no longer matches.
    control<QToolButton>("上移规则按钮")->click();
    control<QToolButton>("上移规则按钮")->click();
    QVERIFY(listedRules()[0].contains(QStringLiteral("小写")));
    QCOMPARE(newName(0), QStringLiteral("show.s01e02.mkv"));
    control<QToolButton>("下移规则按钮")->click();
    control<QToolButton>("下移规则按钮")->click();
    QCOMPARE(newName(0), QStringLiteral("show s01e02.mkv"));
    QCoreApplication::processEvents();  // the columns follow the new names
    QVERIFY(window().grab().save(testing::screenshotPath(QStringLiteral("main_window_rules.png"))));

    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Rules), Qt::LeftButton);
    QCOMPARE(testing::dialogs().shown.size(), size_t(1));
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/tv/show s01e02.mkv", "/tv/show s01e01.MP4",
                                    "/tv/show s01e03.mkv", "/tv/Show.720p.txt"}));
    QCOMPARE(status(0), QStringLiteral("成功"));
    QCOMPARE(status(3), QStringLiteral("跳过"));
    QCOMPARE(testing::cellText(*m_app, 3, ResultModel::ReasonColumn),
             QStringLiteral("不符合筛选条件"));

    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Undo), Qt::LeftButton);
    QCOMPARE(testing::filesOf(*m_sim), std::set<std::string>(kEpisodes.begin(), kEpisodes.end()));
  }

  // The counter's and the groups' syntax is a click away from where rules are made, and the
  // boxes that take a counter say so.
  void theSyntaxIsShownWhereRulesAreMade() {
    testing::dialogs().answerNext(testing::BoxAnswer::Ok);
    QTest::mouseClick(control<QToolButton>("规则语法按钮"), Qt::LeftButton);
    QCOMPARE(testing::dialogs().shown.size(), size_t(1));
    const QString help = testing::dialogs().shown[0].message;
    QVERIFY2(help.contains(QStringLiteral("${start=1,increment=1,padding=2}")), qPrintable(help));
    QVERIFY(help.contains(QStringLiteral("${名字}")));
    addRule(QStringLiteral("添加前后缀"));
    QVERIFY(control<QLineEdit>("规则前缀框")->placeholderText().contains(QStringLiteral("计数器")));
  }

  // A rule that cannot be used says which and why, in the panel and the summary; its run sends
  // nothing and the status says why.
  void aFaultyRuleIsNamedAndSendsNothing() {
    testing::listPaths(*m_app, kEpisodes, "");
    addRule(QStringLiteral("替换文字"));
    type("规则查找框", QStringLiteral("Show"));
    addRule(QStringLiteral("正则表达式"));
    type("规则查找框", QStringLiteral("(S01"));
    QVERIFY(control<QLabel>("规则问题标签")
                ->text()
                .startsWith(
                    QStringLiteral("第 2 条规则：正则表达式在第 5 个字符处有误：缺少右括号 )")));
    QVERIFY(
        control<QLabel>("计划摘要标签")->text().startsWith(QStringLiteral("规则有误，不会重命名")));
    type("规则查找框", QStringLiteral("(S01)"));
    type("规则替换框", QStringLiteral("$2"));
    QCOMPARE(control<QLabel>("规则问题标签")->text(),
             QStringLiteral("第 2 条规则：换成的文字用了第 2 组，表达式只有 1 组"));
    const int before = static_cast<int>(m_sim->requests().size());
    QTest::mouseClick(window().button(Command::Rules), Qt::LeftButton);
    QVERIFY(testing::dialogs().shown.empty());
    QVERIFY(control<QLabel>("标签提示")->text().contains(QStringLiteral("第 2 条规则")));
    QCOMPARE(static_cast<int>(m_sim->requests().size()), before);
    QCOMPARE(testing::filesOf(*m_sim), std::set<std::string>(kEpisodes.begin(), kEpisodes.end()));
    // Removing the faulty rule makes the chain usable again.
    control<QToolButton>("删除规则按钮")->click();
    QCOMPARE(control<QLabel>("规则问题标签")->text(), QString());
    QCOMPARE(newName(0), QStringLiteral(".S01E02.720p.mkv"));
  }

  // 方案: saved under a name, used again after the rules were cleared, renamed and deleted; a
  // rename table is not kept in them.
  void presetsAreKeptRenamedAndDeleted() {
    testing::listPaths(*m_app, kEpisodes, "");
    buildEpisodeChain();
    const std::vector<Rule> built = panel().rules();
    testing::dialogs().texts.push_back(QStringLiteral("剧集"));
    control<QToolButton>("保存方案按钮")->click();
    auto* presets = control<QComboBox>("方案框");
    QCOMPARE(presets->currentText(), QStringLiteral("剧集"));
    panel().setRules({});
    QCOMPARE(newName(0), QStringLiteral("Show.S01E02.720p.mkv"));
    presets->activated(presets->findText(QStringLiteral("剧集")));
    QCOMPARE(panel().rules().size(), built.size());
    QCOMPARE(newName(0), QStringLiteral("show s01e01.mkv"));

    testing::dialogs().texts.push_back(QStringLiteral("剧集 720p"));
    control<QToolButton>("方案改名按钮")->click();
    QCOMPARE(presets->count(), 1);
    QCOMPARE(presets->currentText(), QStringLiteral("剧集 720p"));
    // A second window (a later start) reads the same 方案.
    RulesPanel later(testing::dialogs());
    QCOMPARE(later.findChild<QComboBox*>(QStringLiteral("方案框"))->itemText(0),
             QStringLiteral("剧集 720p"));
    control<QToolButton>("删除方案按钮")->click();
    QCOMPARE(presets->count(), 0);
  }

  // The 方案 are the presets the command line and the page keep: one saved here holds the rows
  // it is for; one saved elsewhere is used here, its filter with it; a file that cannot be read
  // is never written over.
  void presetsAreSharedWithTheOtherFrontEnds() {
    testing::listPaths(*m_app, kEpisodes, "");
    buildEpisodeChain();
    control<QComboBox>("筛选类型框")->setCurrentIndex(1);  // 只文件
    type("扩展名筛选框", QStringLiteral("mkv, mp4"));
    testing::dialogs().texts.push_back(QStringLiteral("剧集"));
    control<QToolButton>("保存方案按钮")->click();
    QFile file(RulesPanel::presetsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved =
        QJsonDocument::fromJson(file.readAll())[QStringLiteral("presets")][0].toObject();
    file.close();
    QCOMPARE(saved[QStringLiteral("name")].toString(), QStringLiteral("剧集"));
    QCOMPARE(saved[QStringLiteral("only")].toString(), QStringLiteral("files"));
    QCOMPARE(saved[QStringLiteral("extensions")].toArray().size(), 2);
    QCOMPARE(saved[QStringLiteral("rules")].toArray().size(), 3);

    // Saved by another front end (as `presets save` writes it), used here.
    const QByteArray other =
        R"({"presets":[{"name":"日期","rules":[{"rule":"affix","prefix":"${parent}_"}],"only":"folders","extensions":[]}]})";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(other);
    file.close();
    auto* presets = control<QComboBox>("方案框");
    QTRY_COMPARE(presets->itemText(0), QStringLiteral("日期"));  // the window sees the change
    QCOMPARE(presets->count(), 1);
    presets->activated(presets->findText(QStringLiteral("日期")));
    QCOMPARE(panel().rules().size(), std::size_t{1});
    QCOMPARE(control<QComboBox>("筛选类型框")->currentIndex(), 2);  // 只文件夹
    // The preview follows: the episodes are files, which a 方案 for folders leaves out.
    QCOMPARE(reason(0), QStringLiteral("不符合筛选条件"));
    QCOMPARE(newName(0), QStringLiteral("Show.S01E02.720p.mkv"));
    QVERIFY(
        window().grab().save(testing::screenshotPath(QStringLiteral("main_window_preset.png"))));

    // A 方案 with a rule this program does not know: listed, refused with why when used.
    const QByteArray newer =
        R"({"presets":[{"name":"新","rules":[{"rule":"translate"}],"only":"all","extensions":[]}]})";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(newer);
    file.close();
    QTRY_COMPARE(presets->itemText(0), QStringLiteral("新"));
    testing::dialogs().shown.clear();
    testing::dialogs().answerNext(testing::BoxAnswer::Ok);
    presets->activated(0);
    QCOMPARE(testing::dialogs().shown.size(), std::size_t{1});
    QVERIFY(testing::dialogs().shown[0].message.contains(QStringLiteral("新")));
    QCOMPARE(panel().rules().size(), std::size_t{1});  // the rules stay as they were

    // A file that cannot be read: named in a box, left as it is, nothing listed from it.
    const QByteArray damaged = "{\"presets\": [";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    testing::dialogs().shown.clear();
    testing::dialogs().answerNext(testing::BoxAnswer::Ok);
    testing::dialogs().texts.push_back(QStringLiteral("又一个"));
    control<QToolButton>("保存方案按钮")->click();
    QCOMPARE(testing::dialogs().shown.size(), std::size_t{1});
    QVERIFY(testing::dialogs().shown[0].message.contains(QStringLiteral("未改动")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    file.close();
    QTRY_COMPARE(presets->count(), 0);
    QCOMPARE(presets->placeholderText(), QStringLiteral("方案文件无法读取"));
  }

  // A rename table loads through its dialog's seam and renames the paths it names; a table
  // that cannot be used is refused with its reason and changes nothing.
  void aRenameTableRenamesThePathsItNames() {
    testing::listPaths(*m_app, kEpisodes, "");
    const QString good = m_files.filePath(QStringLiteral("good.csv"));
    const QString bad = m_files.filePath(QStringLiteral("bad.csv"));
    QFile out(good);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("path,new name\n/tv/Show.S01E01.720p.MP4,第一集.mp4\n/tv/absent.mkv,x.mkv\n");
    out.close();
    QFile broken(bad);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("/tv/Show.S01E01.720p.MP4\n");
    broken.close();

    testing::dialogs().fileNames.push_back(bad);
    testing::dialogs().answerNext(testing::BoxAnswer::Ok);
    addRule(QStringLiteral("改名对照表（CSV）…"));
    QCOMPARE(testing::dialogs().shown.size(), size_t(1));
    QVERIFY(testing::dialogs().shown[0].message.startsWith(QStringLiteral("对照表不能使用：")));
    QCOMPARE(newName(1), QStringLiteral("Show.S01E01.720p.MP4"));

    testing::dialogs().fileNames.push_back(good);
    control<QPushButton>("规则载入对照表按钮")->click();
    QCOMPARE(control<QLabel>("规则对照表标签")->text(), QStringLiteral("对照表 2 行"));
    QCOMPARE(newName(1), QStringLiteral("第一集.mp4"));
    QCOMPARE(newName(0), QStringLiteral("Show.S01E02.720p.mkv"));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Rules), Qt::LeftButton);
    QVERIFY(testing::filesOf(*m_sim).count("/tv/第一集.mp4"));
    QCOMPARE(testing::filesOf(*m_sim).size(), kEpisodes.size());
    // The history tells the run by its table's size (the record keeps the count, not the table).
    const std::vector<RecordedRun> runs = listRuns(m_app->journalFolder);
    QVERIFY(!runs.empty());  // newest first
    QCOMPARE(QString::fromStdString(describeRun(runs[0])), QStringLiteral("规则改名 对照表：2 行"));
  }
};

NETDISK_GUI_TEST_MAIN(RulesPanelTest)
#include "rules_panel_test.moc"
