#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <vector>

#include "ports/shell.h"

class QEventLoop;

namespace netdisk {

class CookieStore;
class LoginSession;

/// The desktop program's Shell: waits in nested event loops so the window stays alive.
class QtShell : public Shell {
 public:
  /// `mainWindow` owns the login window and the confirmation boxes.
  explicit QtShell(QWidget* mainWindow);
  ~QtShell() override;

  void pause(int ms) override;
  void runWhileResponsive(const std::function<void()>& work) override;
  int randomInRange(int low, int high) override;
  void openLoginWindow(AppState& state) override;
  int messageBox(std::string_view message, std::string_view caption, int style,
                 bool owned) override;
  bool confirm(std::string_view message, std::string_view caption) override;
  bool stopRequested() const override;

  /// Multiplies every pause (tests and demos run faster with a scale below 1).
  void setPaceScale(double scale) { m_paceScale = scale; }
  /// Clears the stop request before a command starts.
  void clearStop() { m_stop = false; }
  /// Asks the running command to end after its current request; a pause ends at once.
  void requestStop();
  /// The program is closing: stop, run `onClosing` (aborting requests), leave every wait.
  void beginClosing();
  bool closing() const { return m_closing; }
  /// Called once by beginClosing, before the waits are left.
  void setOnClosing(std::function<void()> onClosing) { m_onClosing = std::move(onClosing); }
  /// Where the login window navigates first.
  void setLoginUrl(const QString& url) { m_loginUrl = url; }
  /// The store the browser's cookies are mirrored into (kept in step both ways).
  void setCookieStore(CookieStore* cookies) { m_cookies = cookies; }
  /// The browser session behind the login window; null until the window first opened.
  LoginSession* loginSession() const { return m_loginSession; }

 private:
  void quitWaits();

  QPointer<QWidget> m_mainWindow;
  QPointer<QWidget> m_openLoginWindow;
  LoginSession* m_loginSession = nullptr;
  std::function<void()> m_onClosing;
  CookieStore* m_cookies = nullptr;
  std::vector<QEventLoop*> m_waits;
  QString m_loginUrl;
  double m_paceScale = 1.0;
  std::atomic<bool> m_stop{false};
  bool m_closing = false;
};

}  // namespace netdisk
