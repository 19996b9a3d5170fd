#include "app/login_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include "app/cookie_bridge.h"
#include "app/login_session.h"
#include "session/app_state.h"

namespace netdisk {
namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 441;
constexpr int kBannerHeight = 106;
// Reading the profile's cookies takes milliseconds, seconds on a loaded machine; only a
// browser that has stopped answering takes this long.
constexpr int kCookieWaitMs = 10000;

QFont titleFont() {
  const QStringList families = QFontDatabase::families();
  QFont font;
  for (const QString& family :
       {QStringLiteral("微软雅黑 Light"), QStringLiteral("Microsoft YaHei Light"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")}) {
    if (families.contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(32);
  font.setWeight(QFont::Light);
  return font;
}

}  // namespace

const QString LoginWindow::kLoggedInTitle = QStringLiteral("百度网盘-全部文件");

LoginWindow::LoginWindow(LoginSession& session, const QUrl& startUrl, QWidget* owner,
                         bool closesOnLogin)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_session(session),
      m_startUrl(startUrl),
      m_closesOnLogin(closesOnLogin) {
  setObjectName(QStringLiteral("登录窗口"));
  setWindowTitle(QStringLiteral("  "));
  setModal(true);
  setFixedSize(kWidth, kHeight);

  m_banner = new QWidget(this);
  m_banner->setObjectName(QStringLiteral("图片框_顶"));
  m_banner->setGeometry(0, 0, 295, kBannerHeight);
  m_banner->setAutoFillBackground(true);
  QPalette bannerPalette = m_banner->palette();
  bannerPalette.setColor(QPalette::Window, QColor(192, 192, 192));
  m_banner->setPalette(bannerPalette);

  m_title = new QLabel(QStringLiteral("登录百度网盘"), m_banner);
  m_title->setObjectName(QStringLiteral("透明标签_标题"));
  m_title->setAttribute(Qt::WA_TranslucentBackground);
  m_title->setFont(titleFont());
  m_title->setAlignment(Qt::AlignCenter);
  m_title->setStyleSheet(QStringLiteral("color: rgb(96, 96, 96); background: transparent;"));
  m_title->setGeometry(0, 30, kWidth, 50);

  m_close = new QPushButton(QStringLiteral("×"), m_banner);
  m_close->setObjectName(QStringLiteral("超级按钮_关闭"));
  m_close->setGeometry(kWidth - 42, 2, 40, 25);
  m_close->setFlat(true);
  m_close->setFocusPolicy(Qt::NoFocus);
  m_close->setCursor(Qt::PointingHandCursor);
  m_close->setStyleSheet(
      QStringLiteral("QPushButton { border: none; color: rgb(64, 64, 64); font-size: 20px; }"
                     "QPushButton:hover { background: rgb(232, 17, 35); color: white; }"));
  connect(m_close, &QPushButton::clicked, this, &QDialog::close);

  auto* line = new QWidget(m_banner);
  line->setObjectName(QStringLiteral("图片框_线"));
  line->setGeometry(0, kBannerHeight - 4, 295, 2);
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, QColor(39, 39, 39));
  line->setPalette(linePalette);

  m_browser = new QWebEngineView(this);
  m_browser->setObjectName(QStringLiteral("超文本浏览框1"));
  m_browser->setPage(new QWebEnginePage(session.profile(), m_browser));
  m_browser->setGeometry(0, kBannerHeight, 296, 351);
  connect(m_browser, &QWebEngineView::loadFinished, this, &LoginWindow::onLoadFinished);

  m_banner->installEventFilter(this);
  m_title->installEventFilter(this);
}

LoginWindow::~LoginWindow() {
  // The page must go before the profile that the session keeps.
  delete m_browser;
}

void LoginWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_navigated) return;
  // Over the middle of the window it belongs to (a frameless window is not placed for us).
  if (const QWidget* owner = parentWidget()) {
    const QPoint middle = owner->frameGeometry().center();
    move(middle.x() - width() / 2, middle.y() - height() / 2);
  }
  m_navigated = true;
  m_browser->setUrl(m_startUrl);
}

void LoginWindow::onLoadFinished() {
  const QString title = m_browser->title();
  if (!m_closesOnLogin) {
    emit navigationChecked(title);
    return;
  }
  m_loggedIn = title == kLoggedInTitle && sessionReachesTheCore();
  emit navigationChecked(title);
  if (m_loggedIn) close();
}

bool LoginWindow::sessionReachesTheCore() {
  CookieBridge* bridge = m_session.bridge();
  if (!bridge || bridge->coreHoldsSessionFor(m_startUrl, kCookieWaitMs)) return true;
  // The page shows a login that the program's requests cannot use. Once, the browser forgets
  // it and the user logs in anew, so that the new session cookie reaches the core; after that
  // such a page is not taken for a login (nothing but "×" is left).
  if (!m_startedAnew) {
    m_startedAnew = true;
    bridge->clearBrowserCookies();
    m_browser->setUrl(m_startUrl);
  }
  return false;
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_banner && watched != m_title) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) break;
      // The window system moves the window where it can; elsewhere we follow the mouse.
      if (windowHandle() && windowHandle()->startSystemMove()) return true;
      m_dragging = true;
      m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    case QEvent::MouseMove:
      if (!m_dragging) break;
      move(mouse->globalPosition().toPoint() - m_dragOffset);
      return true;
    case QEvent::MouseButtonRelease:
      if (!m_dragging) break;
      m_dragging = false;
      return true;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace netdisk
