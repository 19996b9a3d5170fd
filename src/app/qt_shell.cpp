#include "app/qt_shell.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "app/login_session.h"
#include "app/login_window.h"
#include "text/codepage.h"
#include "ui/message_box.h"

namespace netdisk {
namespace {

QString fromGbk(std::string_view text) {
  return QString::fromStdU16String(codepage::gbkToUtf16(text));
}

// Windows message box bits of a yes/no question.
constexpr int kYesNoQuestion = 0x04 | 0x20;
constexpr int kYesAnswer = 5;

}  // namespace

QtShell::QtShell(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

QtShell::~QtShell() { delete m_loginSession; }

void QtShell::pause(int ms) {
  if (m_stop || m_closing) return;
  const double scaled = std::max(0.0, ms * m_paceScale);
  if (scaled < 1.0) return;
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(std::lround(scaled)), &loop, &QEventLoop::quit);
  m_waits.push_back(&loop);
  loop.exec();
  m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &loop));
}

void QtShell::runWhileResponsive(const std::function<void()>& work) {
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  m_waits.push_back(&loop);
  // A stop request also quits the loop; the request itself runs to its end.
  while (!done && !m_closing) loop.exec();
  m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &loop));
  // When closing, the onClosing hook has aborted the request, so this join is short.
  worker.join();
}

int QtShell::randomInRange(int low, int high) {
  if (high <= low) return low;
  return static_cast<int>(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

void QtShell::openLoginWindow(AppState& state) {
  if (m_closing) return;
  // The browser engine starts only when the login window is first needed.
  if (!m_loginSession) m_loginSession = new LoginSession(m_cookies);
  LoginWindow window(state, *m_loginSession, QUrl(m_loginUrl), m_mainWindow);
  m_openLoginWindow = &window;
  window.exec();
}

int QtShell::messageBox(std::string_view message, std::string_view caption, int style, bool owned) {
  // Once the window has closed nobody is there to answer: the command just goes on to its end.
  if (m_closing) return -1;
  std::optional<QWidget*> owner;
  if (!owned) owner = nullptr;  // no owner: modal for the whole program
  return ui::ownerMessageBox(fromGbk(message), style, fromGbk(caption), owner);
}

bool QtShell::confirm(std::string_view message, std::string_view caption) {
  if (m_closing) return false;
  return ui::ownerMessageBox(fromGbk(message), kYesNoQuestion, fromGbk(caption),
                             m_mainWindow.data()) == kYesAnswer;
}

bool QtShell::stopRequested() const { return m_stop; }

void QtShell::requestStop() {
  m_stop = true;
  // Only pauses end early; a running request finishes and the command checks the flag.
  for (QEventLoop* loop : m_waits) loop->quit();
}

void QtShell::beginClosing() {
  if (m_closing) return;
  m_stop = true;
  m_closing = true;
  if (m_onClosing) m_onClosing();
  if (m_openLoginWindow) m_openLoginWindow->close();
  quitWaits();
}

void QtShell::quitWaits() {
  for (QEventLoop* loop : m_waits) loop->quit();
}

}  // namespace netdisk
