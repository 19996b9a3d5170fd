#include "app/changed_name_delegate.h"

#include <QApplication>
#include <QPainter>

#include "app/result_model.h"

namespace netdisk {

QColor ChangedNameDelegate::changedColour() { return QColor(0, 90, 200); }

void ChangedNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QPoint part = index.data(ResultModel::ChangedPartRole).toPoint();
  if (part.y() <= 0) return QStyledItemDelegate::paint(painter, option, index);

  QStyleOptionViewItem look = option;
  initStyleOption(&look, index);
  const QString text = look.text;
  look.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);

  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &look, widget)
                         .adjusted(3, 0, -3, 0);  // the margin a plain cell's text keeps
  const bool selected = look.state & QStyle::State_Selected;
  const QColor plain =
      selected ? look.palette.color(QPalette::HighlightedText) : look.palette.color(QPalette::Text);
  QFont bold = look.font;
  bold.setBold(true);
  const QString pieces[3] = {text.left(part.x()), text.mid(part.x(), part.y()),
                             text.mid(part.x() + part.y())};
  painter->save();
  painter->setClipRect(area);
  int x = area.left();
  for (int i = 0; i < 3 && x < area.right(); ++i) {
    const QFont& font = i == 1 ? bold : look.font;
    const QFontMetrics metrics(font);
    QString shown = pieces[i];
    const int room = area.right() - x;
    // What does not fit is cut at the end; the whole name is in the tool tip.
    if (metrics.horizontalAdvance(shown) > room)
      shown = metrics.elidedText(shown, Qt::ElideRight, room);
    painter->setFont(font);
    painter->setPen(i == 1 && !selected ? changedColour() : plain);
    painter->drawText(QRect(x, area.top(), room, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    x += metrics.horizontalAdvance(shown);
    if (shown != pieces[i]) break;
  }
  painter->restore();
}

}  // namespace netdisk
