#pragma once

#include <QStyledItemDelegate>

namespace netdisk {

/// Draws a column's cells as any cell, cut where its texts are best cut: a name in the middle
/// (its extension stays), a path at its start (its last folders stay).
class ElidingDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  ElidingDelegate(Qt::TextElideMode mode, QObject* parent)
      : QStyledItemDelegate(parent), m_mode(mode) {}
  Qt::TextElideMode mode() const { return m_mode; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = m_mode;
  }

 private:
  Qt::TextElideMode m_mode;
};

}  // namespace netdisk
