// The real login: the login window's browser against netdisk-sim's login form, the bootstrap
// that follows, and what the login button does in the other cases.
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/login_session.h"
#include "app/login_window.h"
#include "gui_test_support.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::screenshotPath;
using netdisk::testing::SimProcess;
using netdisk::testing::whenReady;

namespace {

const QString kLoginPageTitle = QStringLiteral("百度网盘-登录");
const std::string kClientAgent = "MSIE 8.0";
const std::string kBrowserAgent = "QtWebEngine";

std::string headerOf(const nlohmann::json& request, const std::string& name) {
  for (const auto& header : request["headers"]) {
    if (QString::fromStdString(header[0].get<std::string>())
            .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
      return header[1].get<std::string>();
    }
  }
  return {};
}

bool fromClient(const nlohmann::json& request) {
  return headerOf(request, "User-Agent").find(kClientAgent) != std::string::npos;
}

bool fromBrowser(const nlohmann::json& request) {
  return headerOf(request, "User-Agent").find(kBrowserAgent) != std::string::npos;
}

enum class From { Client, Browser };

std::vector<nlohmann::json> requestsTo(const SimProcess& sim, const std::string& path, From from) {
  std::vector<nlohmann::json> found;
  for (const auto& request : sim.requests()) {
    if (request["path"] != path) continue;
    if (from == From::Client ? !fromClient(request) : !fromBrowser(request)) continue;
    found.push_back(request);
  }
  return found;
}

// The "NAME=value" pair of one cookie in a Cookie header.
std::string cookiePair(const std::string& cookieHeader, const std::string& name) {
  for (const QString& part : QString::fromStdString(cookieHeader).split(u';')) {
    const QString pair = part.trimmed();
    if (pair.startsWith(QString::fromStdString(name) + u'=')) return pair.toStdString();
  }
  return {};
}

LoginWindow* openLoginWindow(MainWindow& window) { return window.findChild<LoginWindow*>(); }

// True once the open login window shows the simulator's login form.
bool loginFormShown(MainWindow& window) {
  LoginWindow* login = openLoginWindow(window);
  return login && login->browser()->title() == kLoginPageTitle;
}

}  // namespace

class LoginTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SimProcess> m_sim;
  std::unique_ptr<DesktopApp> m_app;

  MainWindow& window() { return m_app->window; }
  QString welcome() { return window().findChild<QLabel*>(QStringLiteral("标签_欢迎"))->text(); }

 private slots:
  void initTestCase() { m_sim = std::make_unique<SimProcess>(std::vector<std::string>{"--demo"}); }
  void init() {
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = m_sim->baseUrl();
    m_app = std::make_unique<DesktopApp>(hosts, std::string(), &testing::dialogs());
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
  }
  void cleanup() {
    m_app.reset();
    testing::dialogs().clear();
  }

  // "×" at once: no session, nothing is sent by the program, the welcome text stays.
  // Meanwhile the banner drags the window and the browser does not.
  void closingWithTheCrossButton() {
    m_sim->reset();
    QPoint movedBy, browserMovedBy;
    whenReady([this] { return loginFormShown(window()); },
              [&] {
                LoginWindow* login = openLoginWindow(window());
                QTest::qWait(300);  // let the page paint before the screenshot
                login->grab().save(screenshotPath(QStringLiteral("login_window.png")));
                auto* banner = login->findChild<QWidget*>(QStringLiteral("图片框_顶"));
                auto* title = login->findChild<QWidget*>(QStringLiteral("透明标签_标题"));
                QPoint start = login->pos();
                QTest::mousePress(banner, Qt::LeftButton, {}, QPoint(10, 10));
                QTest::mouseMove(banner, QPoint(60, 40));
                QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(60, 40));
                QTest::mousePress(title, Qt::LeftButton, {}, QPoint(20, 20));
                QTest::mouseMove(title, QPoint(30, 25));
                QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(30, 25));
                movedBy = login->pos() - start;
                start = login->pos();
                QWidget* page = login->browser()->focusProxy();
                QWidget* target = page ? page : login->browser();
                QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 100));
                QTest::mouseMove(target, QPoint(150, 160));
                QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(150, 160));
                browserMovedBy = login->pos() - start;
                QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭")),
                                  Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(m_app->state.session, Session::None);
    QCOMPARE(welcome(), QStringLiteral("点击上方登录"));
    QCOMPARE(movedBy, QPoint(60, 35));
    QCOMPARE(browserMovedBy, QPoint(0, 0));
    QVERIFY(!requestsTo(*m_sim, "/", From::Browser).empty());  // the browser loaded the login page
    for (const auto& request : m_sim->requests()) QVERIFY(!fromClient(request));
    QVERIFY(testing::dialogs().shown.empty());
  }

  // The window: 290 × 441, borderless, modal and owned by the main window; its banner, title,
  // line, close button and browser in their places.
  void theWindowsShape() {
    struct Seen {
      QSize size, minimum, maximum;
      Qt::WindowFlags flags;
      bool modal = false, frontModal = false;
      QWidget* owner = nullptr;
      QString caption, title;
      int titlePixels = 0;
      Qt::Alignment titleAlignment;
      QColor banner, line;
      QMap<QString, QRect> places;  // in the window's coordinates
    } seen;
    whenReady([this] { return openLoginWindow(window()) != nullptr; },
              [&] {
                LoginWindow* login = openLoginWindow(window());
                seen.size = login->size();
                seen.minimum = login->minimumSize();
                seen.maximum = login->maximumSize();
                seen.flags = login->windowFlags();
                seen.modal = login->isModal();
                seen.frontModal = QApplication::activeModalWidget() == login;
                seen.owner = login->parentWidget();
                seen.caption = login->windowTitle();
                auto* title = login->findChild<QLabel*>(QStringLiteral("透明标签_标题"));
                seen.title = title->text();
                seen.titlePixels = title->font().pixelSize();
                seen.titleAlignment = title->alignment();
                seen.banner = login->findChild<QWidget*>(QStringLiteral("图片框_顶"))
                                  ->palette()
                                  .color(QPalette::Window);
                seen.line = login->findChild<QWidget*>(QStringLiteral("图片框_线"))
                                ->palette()
                                .color(QPalette::Window);
                for (const char* name : {"图片框_顶", "超级按钮_关闭", "透明标签_标题", "图片框_线",
                                         "超文本浏览框1"}) {
                  auto* part = login->findChild<QWidget*>(QString::fromUtf8(name));
                  if (part) {
                    seen.places[QString::fromUtf8(name)] =
                        QRect(part->mapTo(login, QPoint(0, 0)), part->size());
                  }
                }
                QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭")),
                                  Qt::LeftButton);
              });
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(seen.size, QSize(290, 441));
    QCOMPARE(seen.minimum, seen.size);
    QCOMPARE(seen.maximum, seen.size);
    QVERIFY(seen.flags & Qt::FramelessWindowHint);
    QCOMPARE(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(seen.modal);
    QVERIFY(seen.frontModal);
    QCOMPARE(seen.owner, &window());
    QCOMPARE(seen.caption, QStringLiteral("  "));
    QCOMPARE(seen.title, QStringLiteral("登录百度网盘"));
    QCOMPARE(seen.titlePixels, 32);
    QCOMPARE(seen.titleAlignment, Qt::AlignCenter);
    QCOMPARE(seen.banner, QColor(192, 192, 192));
    QCOMPARE(seen.line, QColor(39, 39, 39));
    QCOMPARE(seen.places.size(), 5);
    const QRect banner = seen.places[QStringLiteral("图片框_顶")];
    QCOMPARE(banner, QRect(0, 0, 295, 106));
    QCOMPARE(seen.places[QStringLiteral("超文本浏览框1")], QRect(0, 106, 296, 351));
    // The close button near the banner's right edge, inside the window.
    const QRect close = seen.places[QStringLiteral("超级按钮_关闭")];
    QCOMPARE(close.size(), QSize(40, 25));
    QVERIFY(close.right() < 290 && close.left() > 290 - 60 && close.top() < 10);
    // The title across the banner, centred; the line 2 pixels high near its bottom.
    const QRect title = seen.places[QStringLiteral("透明标签_标题")];
    QVERIFY(banner.contains(title));
    QCOMPARE(title.left() + title.right() + 1, 290);
    const QRect line = seen.places[QStringLiteral("图片框_线")];
    QCOMPARE(line.height(), 2);
    QVERIFY(line.width() >= 290 && line.bottom() < 106 && line.top() > 106 - 10);
    QCOMPARE(m_app->state.session, Session::None);
  }

  // The user logs in through the page; the window closes by itself and the bootstrap runs
  // with the browser's session cookie.
  void loginThroughTheBrowser() {
    m_sim->reset();
    bool submitted = false;
    whenReady([this] { return loginFormShown(window()); },
              [&] {
                submitted = true;
                openLoginWindow(window())->browser()->page()->runJavaScript(
                    QStringLiteral("document.getElementById('username').value = 'demo';"
                                   "document.getElementById('password').value = 'demo';"
                                   "document.getElementById('login-form').submit();"));
              });
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QVERIFY(submitted);
    QVERIFY(!openLoginWindow(window()));
    QCOMPARE(m_app->state.session, Session::Active);

    // The browser's session cookie, as it sent it for the home page after the form.
    const auto browserHome = requestsTo(*m_sim, "/disk/home", From::Browser);
    QVERIFY(!browserHome.empty());
    const std::string session = cookiePair(headerOf(browserHome.back(), "Cookie"), "BDUSS");
    QVERIFY2(!session.empty(), headerOf(browserHome.back(), "Cookie").c_str());
    const auto reports = requestsTo(*m_sim, "/api/report/user", From::Client);
    QCOMPARE(reports.size(), size_t(1));
    QCOMPARE(reports[0]["method"].get<std::string>(), std::string("POST"));
    QCOMPARE(cookiePair(headerOf(reports[0], "Cookie"), "BDUSS"), session);
    const std::string query = reports[0]["query"].get<std::string>();
    QVERIFY2(query.find("bdstoken=" + m_app->state.sessionValues.bdstoken) != std::string::npos,
             query.c_str());

    // What the simulator's own pages give a logged-in user.
    const testing::SimSession expected = m_sim->login();
    QCOMPARE(m_app->state.sessionValues.userName, expected.userName);
    QCOMPARE(welcome(), QString::fromStdString(expected.userName));
    QVERIFY(window().findChild<QPushButton*>(QStringLiteral("退出登录按钮"))->isEnabled());
    QVERIFY(!m_app->state.sessionValues.bdstoken.empty());
    QCOMPARE(m_app->state.sessionValues.appId, expected.appId);
  }

  // While the browser still holds the login, the window closes by itself at once, without
  // any user action, and the bootstrap runs again.
  void theBrowserStillHoldsTheLogin() {
    loginThroughTheBrowser();
    m_app->state.session = Session::None;
    m_app->state.sessionValues.userName.clear();
    window().sessionChanged();
    m_sim->reset(/*keepSessions=*/true);
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(m_app->state.session, Session::Active);
    QCOMPARE(requestsTo(*m_sim, "/api/report/user", From::Client).size(), size_t(1));
    QCOMPARE(m_app->state.sessionValues.userName, m_sim->login().userName);
    QCOMPARE(welcome(), QString::fromStdString(m_app->state.sessionValues.userName));
  }

  // The profile is kept on disk: a new start of the program finds the login, and the stored
  // cookies reach the core's store before the bootstrap, also when the cookie file kept beside
  // the profile is gone, empty or older than the profile's cookies.
  void aReturningUserIsStillLoggedIn_data() {
    QTest::addColumn<QString>("cookieFile");  // what happens to it between the two starts
    QTest::newRow("kept") << "kept";
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("emptied") << "emptied";
    QTest::newRow("stale session value") << "stale";
  }

  void aReturningUserIsStillLoggedIn() {
    QFETCH(QString, cookieFile);
    m_sim->reset();
    QTemporaryDir dataHome;
    auto runStep = [&](const char* step) {
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
      env.insert(QStringLiteral("NETDISK_TEST_KEEP_DATA_HOME"), QStringLiteral("1"));
      env.insert(QStringLiteral("NETDISK_LOGIN_STEP"), QString::fromLatin1(step));
      env.insert(QStringLiteral("NETDISK_LOGIN_URL"), QString::fromStdString(m_sim->baseUrl()));
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {});
      if (!child.waitForFinished(60000)) child.kill();
      return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    };
    const QString first = runStep("form");
    QVERIFY2(first.startsWith(QStringLiteral("loggedIn=1 ")), qPrintable(first));
    QVERIFY2(!first.endsWith(u'='), qPrintable(first));  // the welcome label names the user
    const auto browserHome = requestsTo(*m_sim, "/disk/home", From::Browser);
    QVERIFY(!browserHome.empty());
    const std::string session = cookiePair(headerOf(browserHome.back(), "Cookie"), "BDUSS");
    QVERIFY(!session.empty());

    const QString mirror =
        dataHome.path() + QStringLiteral("/netdisk-batch/browser/netdisk-cookies.txt");
    QFile file(mirror);
    QVERIFY2(file.exists(), qPrintable(mirror));
    if (cookieFile == u"deleted") {
      QVERIFY(file.remove());
    } else if (cookieFile == u"emptied") {
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.close();
    } else if (cookieFile == u"stale") {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QByteArray text = file.readAll();
      file.close();
      const QByteArray value = QByteArray::fromStdString(session.substr(session.find('=') + 1));
      QVERIFY(text.contains(value));
      text.replace(value, QByteArray("0123456789abcdef"));
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(text);
      file.close();
    }

    m_sim->reset(/*keepSessions=*/true);
    const QString second = runStep("return");
    QCOMPARE(second, first);
    // No form this time, and the bootstrap carried the profile's session cookie.
    QVERIFY(requestsTo(*m_sim, "/login", From::Browser).empty());
    const auto reports = requestsTo(*m_sim, "/api/report/user", From::Client);
    QCOMPARE(reports.size(), size_t(1));
    QCOMPARE(cookiePair(headerOf(reports[0], "Cookie"), "BDUSS"), session);
  }

  // A page with the logged-in title while the core's store holds no cookie for the web host:
  // no login (the requests would go without a session). The browser forgets its cookies and
  // shows the start page again, once; the window stays open for the user.
  void aLoggedInPageWithoutASessionIsNoLogin() {
    LoginSession session(&m_app->cookies);
    QWebEngineCookieStore* browserCookies = session.profile()->cookieStore();
    QSignalSpy removed(browserCookies, &QWebEngineCookieStore::cookieRemoved);
    QNetworkCookie old(QByteArrayLiteral("OLD"), QByteArrayLiteral("1"));
    browserCookies->setCookie(old, QUrl(QStringLiteral("http://127.0.0.1/")));
    const QUrl page(QStringLiteral("data:text/html;charset=utf-8,<title>") +
                    LoginWindow::kLoggedInTitle + QStringLiteral("</title>"));
    LoginWindow login(session, page, &window());
    QSignalSpy checked(&login, &LoginWindow::navigationChecked);
    login.show();
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 2, 15000);  // the page, then the page anew
    QTest::qWait(500);
    QCOMPARE(checked.size(), 2);  // and no more
    QCOMPARE(checked[0][0].toString(), LoginWindow::kLoggedInTitle);
    QVERIFY(!login.loggedIn());
    QVERIFY(login.isVisible());
    bool oldRemoved = false;
    for (const QList<QVariant>& args : removed) {
      oldRemoved = oldRemoved || args[0].value<QNetworkCookie>().name() == "OLD";
    }
    QVERIFY(oldRemoved);
    for (const std::string& line : m_app->cookies.netscapeLines()) {
      QVERIFY2(line.find("\tOLD\t") == std::string::npos, line.c_str());
    }
  }

  void aSecondLoginIsRefusedAndSendsNothing() {
    m_app->state.session = Session::Active;
    m_sim->reset(true);
    testing::dialogs().answers.push_back(0);
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(testing::dialogs().shown.size(), size_t(1));
    const testing::ShownBox& box = testing::dialogs().shown.front();
    QCOMPARE(box.message, QStringLiteral("不要重复登录！"));
    QCOMPARE(box.caption, QStringLiteral("已登录"));
    QCOMPARE(box.style, 0);
    QCOMPARE(box.owner, nullptr);
    QVERIFY(!openLoginWindow(window()));
    QVERIFY(m_sim->requests().empty());
  }
};

// One start of the program in a child process, against the simulator at NETDISK_LOGIN_URL:
// "form" logs in through the page, "return" expects the window to close by itself. Prints
// "loggedIn=<n> welcome=<label>" and ends.
int runLoginStep(int argc, char** argv) {
  prepareApplication();
  QApplication app(argc, argv);
  configureApplication(app);
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = qEnvironmentVariable("NETDISK_LOGIN_URL").toStdString();
  DesktopApp program(hosts);
  program.window.show();
  if (qEnvironmentVariable("NETDISK_LOGIN_STEP") == QStringLiteral("form")) {
    whenReady(
        [&] { return loginFormShown(program.window); },
        [&] {
          openLoginWindow(program.window)
              ->browser()
              ->page()
              ->runJavaScript(QStringLiteral("document.getElementById('username').value = 'demo';"
                                             "document.getElementById('password').value = 'demo';"
                                             "document.getElementById('login-form').submit();"));
        });
  } else {
    // A login form here means the login was not kept: close the window and report it.
    whenReady([&] { return loginFormShown(program.window); },
              [&] { openLoginWindow(program.window)->close(); });
  }
  program.window.runCommand(Command::Login);
  const QString welcome = program.window.findChild<QLabel*>(QStringLiteral("标签_欢迎"))->text();
  std::printf("loggedIn=%d welcome=%s\n", program.state.session == Session::Active ? 1 : 0,
              welcome.toUtf8().constData());
  return 0;
}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("NETDISK_LOGIN_STEP")) return runLoginStep(argc, argv);
  return netdisk::testing::runGuiTest<LoginTest>(argc, argv);
}
#include "login_test.moc"
