#pragma once

#include <QWidget>

#include "app/folder_chooser.h"

class QLineEdit;
class QPushButton;

namespace netdisk {

/// Where 查找 lists from: empty, the service's search over the account; a folder, that folder's
/// tree. The folder is typed or chosen in a FolderChooser.
class FolderField : public QWidget {
  Q_OBJECT

 public:
  explicit FolderField(QWidget* parent = nullptr);

  /// What the chooser lists folders with (none: the chooser does not open).
  void setLister(FolderChooser::Lister lister) { m_lister = std::move(lister); }
  /// Names the field's controls (object names), its placeholder and its tip (UTF-8).
  void setNames(const char* pathName, const char* chooseName, const char* placeholder,
                const char* tip);
  /// The folder as typed (GBK, spaces around it dropped; the walk makes it absolute); empty for
  /// none.
  Text folder() const;
  /// Opens the chooser on the folder typed; a folder chosen replaces it.
  void choose();
  QList<QWidget*> fields() const;

 signals:
  /// The folder was typed or chosen; `given`: one is given.
  void edited(bool given);

 private:
  FolderChooser::Lister m_lister;
  QLineEdit* m_path = nullptr;
  QPushButton* m_choose = nullptr;
};

}  // namespace netdisk
