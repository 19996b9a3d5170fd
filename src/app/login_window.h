#pragma once

#include <QDialog>
#include <QPoint>
#include <QUrl>

class QLabel;
class QPushButton;
class QWebEngineView;

namespace netdisk {

class LoginSession;

/// The borderless login window: a banner to drag it by, a close button, and the browser that
/// shows the service's login pages. Tells at every finished navigation whether the page shows a
/// login, and closes
/// itself once the logged-in file page is shown and the core's cookie store holds a cookie for
/// the web host; a logged-in page without one sends the user back to the login form once.
class LoginWindow : public QDialog {
  Q_OBJECT

 public:
  /// The page title that tells that the user is logged in.
  static const QString kLoggedInTitle;

  /// `closesOnLogin` false: a window the user closes (the home page for a verification).
  LoginWindow(LoginSession& session, const QUrl& startUrl, QWidget* owner,
              bool closesOnLogin = true);
  ~LoginWindow() override;

  QWebEngineView* browser() const { return m_browser; }
  /// The last finished navigation showed the logged-in page, and its session reached the core.
  bool loggedIn() const { return m_loggedIn; }

 signals:
  /// Emitted after each finished navigation, once `loggedIn()` has been set from the title.
  void navigationChecked(const QString& title);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onLoadFinished();
  bool sessionReachesTheCore();

  bool m_loggedIn = false;
  LoginSession& m_session;
  QUrl m_startUrl;
  QWidget* m_banner = nullptr;
  QLabel* m_title = nullptr;
  QPushButton* m_close = nullptr;
  QWebEngineView* m_browser = nullptr;
  bool m_closesOnLogin = true;
  bool m_navigated = false;
  bool m_startedAnew = false;
  bool m_dragging = false;
  QPoint m_dragOffset;
};

}  // namespace netdisk
