#pragma once

#include <QDialog>
#include <functional>

#include "search/folder_level.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace netdisk {

/// Chooses a folder of the account: the folders are listed one level at a time, when the user
/// opens a folder (never the whole tree at once).
class FolderChooser : public QDialog {
  Q_OBJECT

 public:
  /// Lists one folder's own folders (paths in GBK).
  using Lister = std::function<FolderLevel(const Text& folder)>;

  /// Opens on `start` (a path; empty: the account's root), listing the folders on the way.
  FolderChooser(Lister lister, const QString& start, QWidget* parent = nullptr);

  /// The folder chosen (its path).
  QString chosen() const;

 private:
  /// Lists `item`'s folders under it, once.
  void fill(QTreeWidgetItem* item);
  void openOn(const QString& path);

  Lister m_lister;
  QTreeWidget* m_tree = nullptr;
  QLabel* m_note = nullptr;
  bool m_listing = false;  // a listing runs (the event loop turns while it waits)
};

}  // namespace netdisk
