/*
 * Draws a QLabel's text cut at the right to its contents width when it does not fit, and gives the
 * whole text in a tool tip only then. paintEvent and event both compare shownText with text(), so
 * the drawing and the tool tip agree on whether the text is cut.
 */
#include "app/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace netdisk {

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = shownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown,
                        foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
  // A tool tip of its own wins; otherwise a cut text shows whole in one.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (shownText() != text()) {
      QToolTip::showText(help->globalPos(), text(), this);
    } else {
      QToolTip::hideText();
      // When nothing is cut, no tip shows and the event is marked ignored, but it still counts as
      // handled.
      event->ignore();
    }
    return true;
  }
  return QLabel::event(event);
}

}  // namespace netdisk
