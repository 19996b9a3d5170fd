/*
 * A dialog for picking a folder from a tree filled lazily: each item holds its path and a listed
 * flag. Expanding an unlisted item makes fill call the lister for its child folders. After a zero
 * timer, openOn expands from the root down the start path; each setExpanded runs fill through
 * itemExpanded, so children exist before the next part is looked up. m_listing blocks a second
 * listing, or accepting, while one runs.
 */
#include "app/folder_chooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/gbk_text.h"

namespace netdisk {
namespace {

// Data roles on column 0: the folder's full path, and whether its children were listed.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kListedRole = Qt::UserRole + 2;

QTreeWidgetItem* folderItem(const QString& name, const QString& path) {
  auto* item = new QTreeWidgetItem({name});
  item->setData(0, kPathRole, path);
  item->setData(0, kListedRole, false);
  item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
  item->setToolTip(0, path);
  // Whether it holds folders is known once it is opened.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

}  // namespace

FolderChooser::FolderChooser(Lister lister, const QString& start, QWidget* parent)
    : QDialog(parent), m_lister(std::move(lister)) {
  setObjectName(QStringLiteral("文件夹选择对话框"));
  setWindowTitle(QStringLiteral("选择文件夹"));
  auto* layout = new QVBoxLayout(this);
  m_tree = new QTreeWidget;
  m_tree->setObjectName(QStringLiteral("文件夹树"));
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true);
  layout->addWidget(m_tree, 1);
  m_note = new QLabel;
  m_note->setObjectName(QStringLiteral("文件夹选择提示"));
  m_note->setTextFormat(Qt::PlainText);
  m_note->setWordWrap(true);
  layout->addWidget(m_note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderChooser::fill);
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    // A double click during a listing is ignored, so the dialog cannot close under a running fill.
    if (!m_listing) accept();
  });
  resize(420, 480);

  QTreeWidgetItem* root = folderItem(QStringLiteral("全部文件"), QStringLiteral("/"));
  m_tree->addTopLevelItem(root);
  m_tree->setCurrentItem(root);
  // Listed once the dialog shows, so that the user sees it fill.
  QTimer::singleShot(0, this,
                     [this, start] { openOn(start.isEmpty() ? QStringLiteral("/") : start); });
}

QString FolderChooser::chosen() const {
  const QTreeWidgetItem* item = m_tree->currentItem();
  // With no current item, the root "/" is chosen.
  return item ? item->data(0, kPathRole).toString() : QStringLiteral("/");
}

void FolderChooser::openOn(const QString& path) {
  // Down from the root, one level at a time, as far as the path's folders are found.
  QTreeWidgetItem* item = m_tree->topLevelItem(0);
  item->setExpanded(true);
  QString walked;
  // Example "/a/b": walked becomes "/a", then "/a/b", each compared with stored child paths; a
  // missing part stops the walk, and the deepest folder found is selected.
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    walked += u'/' + part;
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < item->childCount() && !next; ++i)
      if (item->child(i)->data(0, kPathRole).toString() == walked) next = item->child(i);
    if (!next) break;
    item = next;
    item->setExpanded(true);
  }
  m_tree->setCurrentItem(item);
  m_tree->scrollToItem(item);
}

void FolderChooser::fill(QTreeWidgetItem* item) {
  // Skips when a listing already runs or the item was listed before.
  if (m_listing || item->data(0, kListedRole).toBool()) return;
  m_listing = true;
  m_tree->setEnabled(false);
  m_note->setText(QStringLiteral("正在列出……"));
  const QString path = item->data(0, kPathRole).toString();
  const FolderLevel level = m_lister(toGbk(path));
  m_tree->setEnabled(true);
  m_listing = false;
  m_note->setText(fromGbk(folderLevelText(level, toGbk(path))));
  // A failed listing leaves the item unlisted and collapsed, so the next opening tries again.
  if (level.end != SearchEnd::Done) {
    item->setExpanded(false);  // opened again, it is listed again
    return;
  }
  item->setData(0, kListedRole, true);
  for (const Text& folder : level.folders) {
    const QString child = fromGbk(folder);
    // Shown name is the text after the last slash ("/a/b" shows "b"); the full path stays in the
    // data.
    item->addChild(folderItem(child.mid(child.lastIndexOf(u'/') + 1), child));
  }
  if (level.folders.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

}  // namespace netdisk
