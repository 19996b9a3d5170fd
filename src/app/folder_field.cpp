/*
 * A path box beside a "…" button. edited reports whether the box holds non-blank text. The button
 * opens a FolderChooser at the current path and writes the chosen path back, and folder() gives
 * the trimmed text in GBK.
 */
#include "app/folder_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/gbk_text.h"

namespace netdisk {

FolderField::FolderField(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_path = new QLineEdit;
  m_path->setObjectName(QStringLiteral("文件夹编辑框"));
  m_path->setPlaceholderText(QStringLiteral("空：搜索整个网盘"));
  m_path->setToolTip(
      QStringLiteral("填写文件夹（如 /照片/2024）时，查找列出这个文件夹里的文件和文件夹，"
                     "查找内容只留下名字含有它的（空：全部）；不填时按查找内容搜索整个网盘"));
  m_path->setClearButtonEnabled(true);
  row->addWidget(m_path, 1);
  m_choose = new QPushButton(QStringLiteral("…"));
  m_choose->setObjectName(QStringLiteral("选择文件夹按钮"));
  m_choose->setToolTip(QStringLiteral("选择网盘里的文件夹（打开一层列出一层）"));
  m_choose->setFixedWidth(m_choose->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 16);
  row->addWidget(m_choose);
  connect(m_path, &QLineEdit::textChanged, this,
          [this](const QString& text) { emit edited(!text.trimmed().isEmpty()); });
  connect(m_choose, &QPushButton::clicked, this, &FolderField::choose);
}

void FolderField::setNames(const char* pathName, const char* chooseName, const char* placeholder,
                           const char* tip) {
  m_path->setObjectName(QString::fromUtf8(pathName));
  m_choose->setObjectName(QString::fromUtf8(chooseName));
  m_path->setPlaceholderText(QString::fromUtf8(placeholder));
  m_path->setToolTip(QString::fromUtf8(tip));
}

Text FolderField::folder() const { return toGbk(m_path->text().trimmed()); }

void FolderField::choose() {
  // With no lister set, the button does nothing.
  if (!m_lister) return;
  // The GBK path is converted back so the chooser opens on the folder already typed.
  FolderChooser chooser(m_lister, fromGbk(folder()), window());
  if (chooser.exec() != QDialog::Accepted) return;
  const QString chosen = chooser.chosen();
  // setText emits textChanged, so edited fires for a chosen folder as for a typed one.
  m_path->setText(chosen);
}

QList<QWidget*> FolderField::fields() const { return {m_path, m_choose}; }

}  // namespace netdisk
