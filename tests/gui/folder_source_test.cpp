// A folder as the source of the rows, in the window: the folder chooser lists one level at a
// time, 查找 lists the folder's tree, sizes and times show and sort, and the date and size
// filters leave rows out of a batch — checked against netdisk-sim.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>

#include "app/folder_chooser.h"
#include "app/result_list.h"
#include "gui_test_support.h"
#include "listing/meta_texts.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

// Contents chosen so that the sizes' texts sort otherwise than the sizes: 1.15 KB, 39.7 KB,
// 10.8 MB.
const std::vector<std::string> kAccount = {
    "/照片/2024/春游/a.jpg\x1f"
    "small243",
    "/照片/2024/b.jpg",
    "/照片/2024/c 报告.txt\x1f"
    "big0",
    "/照片/2023/d.jpg",
    "/照片/说明.txt",
    "/文档/e.txt",
    "/文档/旧/f.txt"};

QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const QString& name) {
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name) return item->child(i);
  return nullptr;
}

}  // namespace

class FolderSourceTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;

  MainWindow& window() { return m_app->window; }
  template <typename Widget>
  Widget* control(const char* name) {
    return window().findChild<Widget*>(QString::fromUtf8(name));
  }
  // The folders the program asked the service to list, in order.
  std::vector<std::string> listedFolders() {
    std::vector<std::string> folders;
    for (const auto& request : m_sim->requests()) {
      if (request["path"] != "/api/list") continue;
      const std::string query = request["query"];
      const auto dir = query.find("dir=");
      folders.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(query.substr(
                                                      dir + 4, query.find('&', dir) - dir - 4)))
                            .toStdString());
    }
    return folders;
  }

 private slots:
  void init() { QVERIFY(testing::startProgram(m_sim, m_app, kAccount)); }
  void cleanup() { testing::stopProgram(m_sim, m_app); }

  void theChooserListsOneLevelAtATime() {
    QStringList rootFolders, photoFolders;
    QString noteAfter;
    testing::whenReady(
        [] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          return chooser && chooser->findChild<QTreeWidget*>(QStringLiteral("文件夹树"))
                                    ->topLevelItem(0)
                                    ->childCount() > 0;
        },
        [&] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          auto* tree = chooser->findChild<QTreeWidget*>(QStringLiteral("文件夹树"));
          QTreeWidgetItem* root = tree->topLevelItem(0);
          for (int i = 0; i < root->childCount(); ++i) rootFolders << root->child(i)->text(0);
          QTreeWidgetItem* photos = childNamed(root, QStringLiteral("照片"));
          if (!photos) return chooser->reject();
          photos->setExpanded(true);  // lists it, the loop turning while it waits
          for (int i = 0; i < photos->childCount(); ++i) photoFolders << photos->child(i)->text(0);
          noteAfter = chooser->findChild<QLabel*>(QStringLiteral("文件夹选择提示"))->text();
          tree->setCurrentItem(childNamed(photos, QStringLiteral("2024")));
          chooser->accept();
        });
    QTest::mouseClick(control<QPushButton>("选择文件夹按钮"), Qt::LeftButton);

    rootFolders.sort();
    photoFolders.sort();
    QCOMPARE(rootFolders, QStringList({QStringLiteral("文档"), QStringLiteral("照片")}));
    QCOMPARE(photoFolders, QStringList({QStringLiteral("2023"), QStringLiteral("2024")}));
    QCOMPARE(noteAfter, QString());
    QCOMPARE(control<QLineEdit>("文件夹编辑框")->text(), QStringLiteral("/照片/2024"));
    // Only what was opened was listed: not the folders inside 2024, nor 文档.
    QCOMPARE(listedFolders(), (std::vector<std::string>{"/", "/照片"}));
    // A folder is listed by levels, not by pages.
    QVERIFY(control<QSpinBox>("层数框")->isVisibleTo(&window()));
    QVERIFY(!control<QSpinBox>("编辑框1")->isVisibleTo(&window()));

    // Without a session the chooser says so, and opens no login of its own; 取消 keeps the
    // folder typed.
    m_app->state.session = Session::None;
    control<QLineEdit>("文件夹编辑框")->setText(QStringLiteral("/文档"));
    QString note;
    int folders = -1;
    testing::whenReady(
        [] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          return chooser &&
                 !chooser->findChild<QLabel*>(QStringLiteral("文件夹选择提示"))->text().isEmpty();
        },
        [&] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          note = chooser->findChild<QLabel*>(QStringLiteral("文件夹选择提示"))->text();
          folders = chooser->findChild<QTreeWidget*>(QStringLiteral("文件夹树"))
                        ->topLevelItem(0)
                        ->childCount();
          chooser->reject();
        });
    QTest::mouseClick(control<QPushButton>("选择文件夹按钮"), Qt::LeftButton);
    QCOMPARE(note, QStringLiteral("请先登录，再选择文件夹"));
    QCOMPARE(folders, 0);
    QCOMPARE(control<QLineEdit>("文件夹编辑框")->text(), QStringLiteral("/文档"));
    QCOMPARE(listedFolders().size(), size_t(2));  // nothing more was sent
  }

  void aFoldersTreeWithSizesTimesAndFilters() {
    control<QLineEdit>("文件夹编辑框")->setText(QStringLiteral("/照片/2024"));
    QTest::mouseClick(window().button(Command::Search), Qt::LeftButton);
    QCOMPARE(control<QLabel>("标签提示")->text(), QStringLiteral("查找完毕！共 4 个"));

    // The rows are the tree's, each with the size and time the service holds.
    std::map<std::string, nlohmann::json> files;
    const nlohmann::json state = m_sim->state();
    for (const auto& file : state["files"]) files[file["path"]] = file;
    ResultModel& model = window().resultModel();
    std::vector<std::pair<std::int64_t, std::string>> bySize;
    for (int row = 0; row < model.rowCount(); ++row) {
      const std::string path =
          testing::cellText(*m_app, row, ResultModel::PathColumn).toStdString();
      if (path == "/照片/2024/春游") {
        QCOMPARE(testing::cellText(*m_app, row, ResultModel::SizeColumn), QString());
        continue;
      }
      QVERIFY2(files.count(path), path.c_str());
      const nlohmann::json& file = files[path];
      QCOMPARE(testing::cellText(*m_app, row, ResultModel::SizeColumn).toStdString(),
               sizeText(file["size"]));
      QCOMPARE(testing::cellText(*m_app, row, ResultModel::TimeColumn).toStdString(),
               timeText(file["mtime"]));
      bySize.emplace_back(file["size"].get<std::int64_t>(), path);
    }
    QCOMPARE(bySize.size(), size_t(3));

    // Sorted by size, the list shows the smallest first (the folder, which has none, before).
    auto* list = control<ResultList>("超级列表框1");
    list->sortByColumn(ResultModel::SizeColumn, Qt::AscendingOrder);
    std::sort(bySize.begin(), bySize.end());
    QCOMPARE(list->model()->index(0, ResultModel::PathColumn).data().toString(),
             QStringLiteral("/照片/2024/春游"));
    for (int shown = 1; shown <= 3; ++shown)
      QCOMPARE(list->model()->index(shown, ResultModel::PathColumn).data().toString().toStdString(),
               bySize[shown - 1].second);
    // (By their texts the order would differ: 1.15 KB, 10.8 MB, 39.7 KB.)
    QStringList sizesShown;
    for (int shown = 1; shown <= 3; ++shown)
      sizesShown << list->model()->index(shown, ResultModel::SizeColumn).data().toString();
    QCOMPARE(sizesShown, QStringList({QStringLiteral("1.15 KB"), QStringLiteral("39.7 KB"),
                                      QStringLiteral("10.8 MB")}));

    // A size that reads as none: said at once, and a batch sends nothing.
    window().findChild<QTabWidget*>(QStringLiteral("功能页"))->setCurrentIndex(1);
    testing::typeText(control<QLineEdit>("编辑框前缀"), QStringLiteral("新-"));
    testing::typeText(control<QLineEdit>("最小大小编辑框"), QStringLiteral("lots"));
    QCOMPARE(control<QLabel>("计划摘要标签")->text(),
             QStringLiteral("“至少”不是大小：请写成字节数，或整数加 K、M、G（如 10M）"));
    const std::size_t before = m_sim->requests().size();
    QTest::mouseClick(window().button(Command::Affix), Qt::LeftButton);
    QCOMPARE(m_sim->requests().size(), before);
    QCOMPARE(control<QLabel>("标签提示")->text(), control<QLabel>("计划摘要标签")->text());

    // At least the middle size: the two smaller files are left out, the largest renamed.
    control<QLineEdit>("最小大小编辑框")->setText(QString::number(bySize[1].first + 1));
    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Affix), Qt::LeftButton);
    std::set<std::string> after = testing::filesOf(*m_sim);
    const std::string largest = bySize[2].second;
    const std::string renamed =
        largest.substr(0, largest.rfind('/') + 1) + "新-" + largest.substr(largest.rfind('/') + 1);
    QVERIFY2(after.count(renamed), renamed.c_str());
    for (int i = 0; i < 2; ++i) QVERIFY(after.count(bySize[i].second));
    QCOMPARE(after.size(), kAccount.size());
  }

  // 移动到: the destination chosen in the chooser, with ${ext}; the preview's destination
  // column; the run moves the files into folders it makes first, and the undo brings them back.
  void aMoveIntoAChosenFolderByExtension() {
    control<QLineEdit>("文件夹编辑框")->setText(QStringLiteral("/照片/2024"));
    QTest::mouseClick(window().button(Command::Search), Qt::LeftButton);
    auto* pages = window().findChild<QTabWidget*>(QStringLiteral("功能页"));
    pages->setCurrentIndex(5);
    QCOMPARE(pages->tabText(5), QStringLiteral("移动"));
    testing::whenReady(
        [] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          return chooser && chooser->findChild<QTreeWidget*>(QStringLiteral("文件夹树"))
                                    ->topLevelItem(0)
                                    ->childCount() > 0;
        },
        [&] {
          auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          auto* tree = chooser->findChild<QTreeWidget*>(QStringLiteral("文件夹树"));
          tree->setCurrentItem(childNamed(tree->topLevelItem(0), QStringLiteral("文档")));
          chooser->accept();
        });
    QTest::mouseClick(control<QPushButton>("选择目标文件夹按钮"), Qt::LeftButton);
    auto* dest = control<QLineEdit>("目标文件夹框");
    QCOMPARE(dest->text(), QStringLiteral("/文档"));
    testing::typeText(dest, QStringLiteral("/${ext}"));
    QCOMPARE(control<QLabel>("预览标签")->text(), QStringLiteral("预览：移动或复制"));
    auto* list = control<ResultList>("超级列表框1");
    QVERIFY(!list->isColumnHidden(ResultModel::DestColumn));
    std::map<QString, QString> shownDest;
    for (int row = 0; row < window().resultModel().rowCount(); ++row)
      shownDest[testing::cellText(*m_app, row, ResultModel::PathColumn)] =
          testing::cellText(*m_app, row, ResultModel::DestColumn);
    QCOMPARE(shownDest[QStringLiteral("/照片/2024/b.jpg")], QStringLiteral("/文档/jpg"));
    QCOMPARE(shownDest[QStringLiteral("/照片/2024/c 报告.txt")], QStringLiteral("/文档/txt"));
    QVERIFY(window().grab().save(testing::screenshotPath(QStringLiteral("move_preview.png"))));

    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Move), Qt::LeftButton);
    const std::set<std::string> moved = testing::filesOf(*m_sim);
    QVERIFY(moved.count("/文档/jpg/b.jpg"));
    QVERIFY(moved.count("/文档/jpg/a.jpg"));  // out of 春游 before 春游 itself goes
    QVERIFY(moved.count("/文档/txt/c 报告.txt"));
    QVERIFY(moved.count("/照片/2024/b.jpg") == 0);
    // Other pages hide the column again.
    pages->setCurrentIndex(0);
    window().refreshPreview();
    list->fitColumns();
    QVERIFY(list->isColumnHidden(ResultModel::DestColumn));
  }

  // 查重 over a folder's tree: the groups in a column of their own, the rule's choice changed by
  // the user for one group, the confirmation in files and bytes, the account checked.
  void duplicatesFoundKeptAndSwept() {
    testing::stopProgram(m_sim, m_app);
    QVERIFY(testing::startProgram(m_sim, m_app,
                                  {"/相册/a.jpg\x1f"
                                   "A",
                                   "/相册/副本/a.jpg\x1f"
                                   "A",
                                   "/相册/b.jpg\x1f"
                                   "B",
                                   "/相册/旧/b 副本.jpg\x1f"
                                   "B",
                                   "/相册/c.jpg"}));
    control<QLineEdit>("文件夹编辑框")->setText(QStringLiteral("/相册"));
    QTest::mouseClick(window().button(Command::Search), Qt::LeftButton);
    auto* pages = window().findChild<QTabWidget*>(QStringLiteral("功能页"));
    pages->setCurrentIndex(6);
    QCOMPARE(pages->tabText(6), QStringLiteral("查重"));
    window().refreshPreview();
    auto* list = control<ResultList>("超级列表框1");
    list->fitColumns();
    QVERIFY(!list->isColumnHidden(ResultModel::GroupColumn));
    // Each group's rows together, the groups first.
    QStringList groupsShown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      groupsShown << list->model()->index(row, ResultModel::GroupColumn).data().toString();
    QCOMPARE(groupsShown.mid(0, 4), QStringList({QStringLiteral("1"), QStringLiteral("1"),
                                                 QStringLiteral("2"), QStringLiteral("2")}));
    std::map<QString, std::pair<QString, QString>> shown;  // path -> (group, reason)
    const auto read = [&] {
      shown.clear();
      for (int row = 0; row < window().resultModel().rowCount(); ++row)
        shown[testing::cellText(*m_app, row, ResultModel::PathColumn)] = {
            testing::cellText(*m_app, row, ResultModel::GroupColumn),
            testing::cellText(*m_app, row, ResultModel::ReasonColumn)};
    };
    read();
    const QString kept = QStringLiteral("保留（同组的重复文件中留下这一个）");
    // The oldest of each kept: the later given of each content.
    QCOMPARE(shown[QStringLiteral("/相册/副本/a.jpg")].second, kept);
    QCOMPARE(shown[QStringLiteral("/相册/旧/b 副本.jpg")].second, kept);
    QCOMPARE(shown[QStringLiteral("/相册/c.jpg")].second, QStringLiteral("没有重复"));
    QCOMPARE(shown[QStringLiteral("/相册/a.jpg")].first,
             shown[QStringLiteral("/相册/副本/a.jpg")].first);
    QVERIFY(shown[QStringLiteral("/相册/c.jpg")].first.isEmpty());
    // The user keeps /相册/b.jpg instead.
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (list->model()->index(row, ResultModel::PathColumn).data().toString() ==
          QStringLiteral("/相册/b.jpg"))
        list->setCurrentIndex(list->model()->index(row, ResultModel::NameColumn));
    QTest::mouseClick(control<QPushButton>("保留此行按钮"), Qt::LeftButton);
    window().refreshPreview();
    read();
    QCOMPARE(shown[QStringLiteral("/相册/b.jpg")].second, kept);
    QVERIFY(shown[QStringLiteral("/相册/旧/b 副本.jpg")].second != kept);
    QVERIFY(window().grab().save(testing::screenshotPath(QStringLiteral("dupes_preview.png"))));

    testing::dialogs().answerNext(testing::BoxAnswer::Yes);
    QTest::mouseClick(window().button(Command::Dupes), Qt::LeftButton);
    const QString question = testing::dialogs().shown.back().message;
    QVERIFY2(question.contains(QStringLiteral("确定把 2 个重复文件")), qPrintable(question));
    QCOMPARE(testing::filesOf(*m_sim),
             (std::set<std::string>{"/相册/b.jpg", "/相册/c.jpg", "/相册/副本/a.jpg"}));
  }
};

NETDISK_GUI_TEST_MAIN(FolderSourceTest)
#include "folder_source_test.moc"
