#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <vector>

#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/prompts.h"

class QEventLoop;

namespace netdisk {
namespace ui {
class Dialogs;
}

struct AppState;
class CookieStore;
class LoginSession;

/// Waits of the desktop program: nested event loops, so that the window stays alive. A stop
/// ends every wait at once; closing the program ends them for good.
class QtPacer : public Pacer {
 public:
  bool pause(int ms) override;
  bool pauseToFinish(int ms) override;
  int randomInRange(int low, int high) override;
  bool stopRequested() const override { return m_stop; }
  bool abortRequested() const override { return m_abort || m_closing; }
  double paceScale() const override { return m_paceScale; }

  /// Runs `work` on a worker thread and returns when it has ended; events keep flowing.
  void runResponsive(const std::function<void()>& work);

  /// Multiplies every pause (tests and demos run faster with a scale below 1).
  void setPaceScale(double scale) { m_paceScale = scale; }
  /// Clears the stop request before a command starts.
  void clearStop() { m_stop = m_abort = false; }
  /// Asks the running command to stop after its current request (a pause ends at once, a task
  /// sent is followed to its end); asked again, to give that request up too.
  void requestStop();
  /// The program is closing: stop, run `onClosing` (aborting requests), leave every wait.
  void beginClosing();
  bool closing() const { return m_closing; }
  void setOnClosing(std::function<void()> onClosing) { m_onClosing = std::move(onClosing); }

 private:
  void quitWaits();

  std::vector<QEventLoop*> m_waits;
  double m_paceScale = 1.0;
  // Waits `ms` (scaled) in a nested event loop until `ended()`; whether it waited it out.
  bool waitUnless(int ms, const std::function<bool()>& ended);

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_abort{false};
  bool m_closing = false;
  std::function<void()> m_onClosing;
};

/// Questions and notes as message boxes owned by the main window.
class QtPrompts : public Prompts {
 public:
  QtPrompts(QWidget* mainWindow, const QtPacer& pacer, ui::Dialogs& dialogs)
      : m_mainWindow(mainWindow), m_pacer(pacer), m_dialogs(dialogs) {}

  Answer ask(const Question& question) override;
  void tell(const Text& message, const Text& caption) override;

 private:
  QPointer<QWidget> m_mainWindow;
  const QtPacer& m_pacer;
  ui::Dialogs& m_dialogs;
};

/// The login window over the service's own pages, and the same window at the home page for a
/// security verification.
class QtLoginFlow : public LoginFlow {
 public:
  QtLoginFlow(AppState& state, QWidget* mainWindow, const QtPacer& pacer, ui::Dialogs& dialogs);
  ~QtLoginFlow() override;

  bool showLogin(const Text& why) override;
  void showVerification() override;

  void setLoginUrl(const QString& url) { m_loginUrl = url; }
  void setHomeUrl(const QString& url) { m_homeUrl = url; }
  /// The store the browser's cookies are mirrored into (kept in step both ways).
  void setCookieStore(CookieStore* cookies) { m_cookies = cookies; }
  /// The browser session behind the login window; null until the window first opened.
  LoginSession* loginSession() const { return m_session; }
  /// Closes an open login window (the program is closing).
  void closeWindow();
  /// Forgets the login: the browser profile's cookies (on disk too) and the core's.
  void logOut();

  /// Tests: answers showLogin instead of the window (gives whether the user logged in).
  void setLoginSeam(std::function<bool(const Text& why)> seam) { m_seam = std::move(seam); }
  /// Runs after every login the user made in the window (or the seam).
  void setOnLogin(std::function<void()> onLogin) { m_onLogin = std::move(onLogin); }

 private:
  /// Shows the window at `url` until it closes; whether it closed on a login.
  bool openWindow(const QString& url, bool closesOnLogin);

  AppState& m_state;
  QPointer<QWidget> m_mainWindow;
  const QtPacer& m_pacer;
  ui::Dialogs& m_dialogs;
  QPointer<QWidget> m_openWindow;
  LoginSession* m_session = nullptr;
  CookieStore* m_cookies = nullptr;
  QString m_loginUrl;
  QString m_homeUrl;
  std::function<bool(const Text&)> m_seam;
  std::function<void()> m_onLogin;
};

}  // namespace netdisk
