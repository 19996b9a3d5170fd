/*
 * Keeps a scroll area as wide as its content's minimum size hint plus a vertical scroll bar and
 * frame. It fits the width again whenever the content asks for layout, is polished or shown.
 */
#include "app/fitted_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace netdisk {

FittedScrollArea::FittedScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setWidget(content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content->installEventFilter(this);
  fitWidth();
}

bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && (event->type() == QEvent::LayoutRequest ||
                              event->type() == QEvent::Polish || event->type() == QEvent::Show))
    fitWidth();
  return QScrollArea::eventFilter(watched, event);
}

void FittedScrollArea::fitWidth() {
  if (!widget()) return;
  // The bar's width is reserved even when no bar shows; e.g. content 300, bar 15, frame 0 gives
  // 315.
  const int width = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() +
                    2 * frameWidth();
  if (width != this->width() || minimumWidth() != width) setFixedWidth(width);
}

}  // namespace netdisk
