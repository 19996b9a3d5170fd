/*
 * Paints a result cell's name with its changed spans in bold, coloured unless the row is selected.
 * `paint` splits the text into plain and changed pieces from the model's spans and measures them.
 * Only when they fit does it draw the cell without text and then each piece in turn. Otherwise the
 * base class draws the cell, elided in the middle as `initStyleOption` sets.
 */
#include "app/changed_name_delegate.h"

#include <QApplication>
#include <QPainter>

#include "app/result_model.h"

namespace netdisk {

QColor ChangedNameDelegate::changedColour() { return QColor(0, 90, 200); }

void ChangedNameDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = Qt::ElideMiddle;  // the extension stays in sight
}

void ChangedNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QVariantList parts = index.data(ResultModel::ChangedPartRole).toList();
  QStyleOptionViewItem look = option;
  initStyleOption(&look, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &look, widget)
                         .adjusted(3, 0, -3, 0);  // the margin a plain cell's text keeps
  QFont bold = look.font;
  bold.setBold(true);
  // The name in pieces: unchanged, changed, unchanged, ...
  const QString text = look.text;
  std::vector<std::pair<QString, bool>> pieces;
  int from = 0;
  // Each span is a point of start and length. For "report_v2.txt" and (7, 2), the pieces are
  // "report_", then "v2" in bold, then ".txt".
  for (const QVariant& part : parts) {
    const QPoint span = part.toPoint();
    if (span.x() > from) pieces.push_back({text.mid(from, span.x() - from), false});
    pieces.push_back({text.mid(span.x(), span.y()), true});
    from = span.x() + span.y();
  }
  if (from < text.size()) pieces.push_back({text.mid(from), false});
  // The width is measured with the fonts the pieces are drawn in, since bold text is wider.
  int width = 0;
  for (const auto& [piece, changed] : pieces)
    width += QFontMetrics(changed ? bold : look.font).horizontalAdvance(piece);
  // Nothing changed, or too long to show whole: drawn as any cell, cut in the middle; the
  // whole name is in the tool tip.
  if (parts.isEmpty() || width > area.width())
    return QStyledItemDelegate::paint(painter, option, index);

  look.text.clear();
  // With the text cleared, this draws only the cell's background, selection and focus.
  style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);
  const bool selected = look.state & QStyle::State_Selected;
  const QColor plain =
      selected ? look.palette.color(QPalette::HighlightedText) : look.palette.color(QPalette::Text);
  painter->save();
  painter->setClipRect(area);
  int x = area.left();
  for (const auto& [piece, changed] : pieces) {
    const QFont& font = changed ? bold : look.font;
    painter->setFont(font);
    // On a selected row, changed pieces keep the bold font but take the highlighted text colour.
    painter->setPen(changed && !selected ? changedColour() : plain);
    painter->drawText(QRect(x, area.top(), area.right() - x, area.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
    x += QFontMetrics(font).horizontalAdvance(piece);
  }
  painter->restore();
}

}  // namespace netdisk
