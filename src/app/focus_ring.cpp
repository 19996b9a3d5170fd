#include "app/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>

namespace netdisk {
namespace {
constexpr int kMargin = 2;  // the ring's distance outside the control, and its width
}

FocusRing::FocusRing(QScrollArea* area) : QWidget(area->widget()), m_area(area) {
  setObjectName(QStringLiteral("焦点框"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  // A control inside a frame moves with the frame, without a move of its own.
  parentWidget()->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void FocusRing::focusMoved(QWidget* now) {
  if (m_target) m_target->removeEventFilter(this);
  // A spin box's focus is on the line edit inside it: the ring goes round the whole box.
  // A control whose focus a part of it takes (a spin box's line) is ringed whole; a tab bar is
  // ringed alone, not the pages under it.
  while (now && now->parentWidget() && now->parentWidget()->focusProxy() == now &&
         !now->parentWidget()->inherits("QTabWidget"))
    now = now->parentWidget();
  m_target = now && parentWidget()->isAncestorOf(now) ? now : nullptr;
  if (!m_target) {
    hide();
    return;
  }
  m_target->installEventFilter(this);
  m_area->ensureWidgetVisible(m_target, 8, 8);
  follow();
}

void FocusRing::follow() {
  if (!m_target || !m_target->isVisible()) {
    hide();
    return;
  }
  const QRect inside(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
  setGeometry(inside.adjusted(-2 * kMargin, -2 * kMargin, 2 * kMargin, 2 * kMargin));
  show();
  raise();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) follow();
  } else if (watched == m_target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        follow();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::Highlight), kMargin);
  painter.setPen(pen);
  painter.drawRoundedRect(QRectF(rect()).adjusted(kMargin / 2.0 + 0.5, kMargin / 2.0 + 0.5,
                                                  -kMargin / 2.0 - 0.5, -kMargin / 2.0 - 0.5),
                          3, 3);
}

}  // namespace netdisk
