#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "text/codepage.h"
#include "text/text.h"
#include "ui/message_box.h"

namespace netdisk::ui {
namespace {

// The program's top-level windows in the order they were last activated, latest first; kept
// from the start of the application on, since Qt's own list of windows has no order.
class ActivationHistory : public QObject {
 public:
  static ActivationHistory& instance() {
    static QPointer<ActivationHistory> history;
    if (!history) history = new ActivationHistory;
    return *history;
  }

  QList<QWidget*> latestFirst() const {
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_windows) {
      if (window) windows.append(window);
    }
    return windows;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isWindow()) {
        std::erase_if(m_windows,
                      [window](const QPointer<QWidget>& each) { return !each || each == window; });
        m_windows.insert(m_windows.begin(), window);
      }
    }
    return false;
  }

 private:
  // A child of the application, so it ends with it.
  ActivationHistory() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  std::vector<QPointer<QWidget>> m_windows;
};

void startActivationHistory() {
  if (QCoreApplication::instance()) ActivationHistory::instance();
}
Q_COREAPP_STARTUP_FUNCTION(startActivationHistory)

// A window that can own a box: visible, and neither a tool tip nor a pop-up (both vanish on
// their own, a tool tip deleting itself, and would take the box along).
bool canOwn(const QWidget* window) {
  const Qt::WindowType type = window->windowType();
  return window->isWindow() && window->isVisible() && type != Qt::ToolTip && type != Qt::Popup;
}

// The program's windows that can own a box, frontmost first: the active window, then the
// others latest activated first, then those never activated.
QList<QWidget*> visibleWindows() {
  QList<QWidget*> windows;
  auto add = [&windows](QWidget* window) {
    if (window && canOwn(window) && !windows.contains(window)) windows.append(window);
  };
  add(QApplication::activeWindow());
  for (QWidget* window : ActivationHistory::instance().latestFirst()) add(window);
  for (QWidget* window : QApplication::topLevelWidgets()) add(window);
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
