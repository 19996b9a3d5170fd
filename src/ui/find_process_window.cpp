#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include "text/codepage.h"
#include "text/text.h"
#include "ui/message_box.h"

namespace netdisk::ui {
namespace {

// The program's visible top-level windows, frontmost first: the active window, then the rest
// in Qt's order.
QList<QWidget*> visibleWindows() {
  QList<QWidget*> windows;
  QWidget* active = QApplication::activeWindow();
  if (active && active->isVisible()) windows.append(active);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget != active && widget->isWindow() && widget->isVisible()) windows.append(widget);
  }
  return windows;
}

bool contains(const QString& text, const QString& part) {
  return findText(codepage::utf16ToGbk(text.toStdU16String()),
                  codepage::utf16ToGbk(part.toStdU16String())) > 0;
}

bool accepted(QWidget* window, const std::optional<QString>& titlePart,
              const std::optional<QString>& classPart) {
  if (!titlePart || !classPart) return true;
  return contains(window->windowTitle(), *titlePart) ||
         contains(QString::fromLatin1(window->metaObject()->className()), *classPart);
}

}  // namespace

QWidget* findProcessWindow(std::optional<QString> titlePart, std::optional<QString> classPart,
                           std::optional<int> timeoutMs) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  const qint64 limit = timeoutMs && *timeoutMs != -1 ? *timeoutMs : kDefaultFindTimeoutMs;
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    // The time test comes first, so a time-out of 0 gives null without looking.
    if (clock.elapsed() >= limit) return nullptr;
    for (QWidget* window : visibleWindows()) {
      if (accepted(window, titlePart, classPart)) return window;
    }
    if (QCoreApplication::closingDown()) return nullptr;
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
}

}  // namespace netdisk::ui
