#pragma once

#include <QStyledItemDelegate>

namespace netdisk {

/// Draws a new name with each part that changes in bold blue (the model's ChangedPartRole),
/// the rest as any cell; cut in the middle with "…" when the column is too narrow.
class ChangedNameDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  /// The colour of the changed part, for the legend.
  static QColor changedColour();

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace netdisk
