#include "app/qt_ports.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <thread>

#include "app/cookie_bridge.h"
#include "app/gbk_text.h"
#include "app/login_session.h"
#include "app/login_window.h"
#include "session/app_state.h"
#include "session/login_command.h"
#include "ui/box_style.h"
#include "ui/dialogs.h"
#include "web/cookie_store.h"

namespace netdisk {

bool QtPacer::waitUnless(int ms, const std::function<bool()>& ended) {
  if (ended()) return false;
  const double scaled = std::max(0.0, ms * m_paceScale);
  if (scaled < 1.0) return true;
  QElapsedTimer clock;
  clock.start();
  const qint64 total = std::llround(scaled);
  // A stop quits the loop; a wait that goes on after it enters the loop again for the rest.
  for (qint64 left = total; left > 0 && !ended(); left = total - clock.elapsed()) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
    m_waits.push_back(&loop);
    loop.exec();
    m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &loop));
  }
  return !ended();
}

bool QtPacer::pause(int ms) {
  return waitUnless(ms, [this] { return m_stop || m_closing; });
}

bool QtPacer::pauseToFinish(int ms) {
  return waitUnless(ms, [this] { return m_abort || m_closing; });
}

int QtPacer::randomInRange(int low, int high) {
  if (high <= low) return low;
  return static_cast<int>(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

void QtPacer::runResponsive(const std::function<void()>& work) {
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

void QtPacer::requestStop() {
  if (m_stop) m_abort = true;
  m_stop = true;
  quitWaits();
}

void QtPacer::beginClosing() {
  if (m_closing) return;
  m_stop = true;
  m_closing = true;
  if (m_onClosing) m_onClosing();
  quitWaits();
}

void QtPacer::quitWaits() {
  for (QEventLoop* loop : m_waits) loop->quit();
}

Answer QtPrompts::ask(const Question& question) {
  // Once the window has closed nobody is there to answer.
  if (m_pacer.closing()) return Answer::No;
  const int style = ui::box::kYesNo | ui::box::kQuestionIcon |
                    (question.defaultAnswer == Answer::No ? ui::box::kSecondButtonDefault : 0);
  const int pressed = m_dialogs.messageBox(fromGbk(question.message), style,
                                           fromGbk(question.caption), m_mainWindow.data());
  return pressed == ui::box::kYesAnswer ? Answer::Yes : Answer::No;
}

void QtPrompts::tell(const Text& message, const Text& caption) {
  if (m_pacer.closing()) return;
  // No owner: modal for the whole program.
  m_dialogs.messageBox(fromGbk(message), 0, fromGbk(caption), nullptr);
}

QtLoginFlow::QtLoginFlow(AppState& state, QWidget* mainWindow, const QtPacer& pacer,
                         ui::Dialogs& dialogs)
    : m_state(state), m_mainWindow(mainWindow), m_pacer(pacer), m_dialogs(dialogs) {}

QtLoginFlow::~QtLoginFlow() { delete m_session; }

bool QtLoginFlow::showLogin(const Text& why) {
  if (m_pacer.closing()) return false;
  if (!why.empty()) {
    m_dialogs.messageBox(fromGbk(why), ui::box::kInformationIcon, QStringLiteral("登录"),
                         m_mainWindow.data());
  }
  const bool loggedIn = m_seam ? m_seam(why) : openWindow(m_loginUrl, /*closesOnLogin=*/true);
  if (loggedIn && m_onLogin) m_onLogin();
  return loggedIn;
}

void QtLoginFlow::showVerification() {
  if (m_pacer.closing()) return;
  m_dialogs.messageBox(
      QStringLiteral("百度网盘要求安全验证：请在打开的页面中完成验证，然后关闭该窗口，"
                     "再重新开始操作。"),
      ui::box::kInformationIcon, QStringLiteral("安全验证"), m_mainWindow.data());
  if (m_seam) return;
  // The page the user checks there does not change the session.
  openWindow(m_homeUrl, /*closesOnLogin=*/false);
}

bool QtLoginFlow::openWindow(const QString& url, bool closesOnLogin) {
  // The browser engine starts only when the login window is first needed.
  if (!m_session) m_session = new LoginSession(m_cookies);
  LoginWindow window(*m_session, QUrl(url), m_mainWindow, closesOnLogin);
  m_openWindow = &window;
  window.exec();
  return window.loggedIn();
}

void QtLoginFlow::logOut() {
  // The profile keeps the login on disk: it is opened, if it was not yet, to forget it.
  if (!m_session) m_session = new LoginSession(m_cookies);
  if (CookieBridge* bridge = m_session->bridge()) bridge->clearBrowserCookies();
  if (m_cookies) m_cookies->clear();
  endSession(m_state);
}

void QtLoginFlow::closeWindow() {
  if (m_openWindow) m_openWindow->close();
}

}  // namespace netdisk
