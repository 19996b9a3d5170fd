// The real login: the login window's browser against netdisk-sim's login form, the bootstrap
// that follows, and what the login button does in the other cases.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/login_window.h"
#include "gui_test_support.h"
#include "support/sim_process.h"
#include "ui/answer_seam.h"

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
    m_app = std::make_unique<DesktopApp>(hosts);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
  }
  void cleanup() {
    m_app.reset();
    ui::clearShownBoxes();
  }

  // "×" at once: loggedIn stays 0, nothing is sent by the program, the welcome text stays.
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
    QCOMPARE(m_app->state.loggedIn, 0);
    QCOMPARE(welcome(), QStringLiteral("点击上方登录"));
    QCOMPARE(movedBy, QPoint(60, 35));
    QCOMPARE(browserMovedBy, QPoint(0, 0));
    QVERIFY(!requestsTo(*m_sim, "/", From::Browser).empty());  // the browser loaded the login page
    for (const auto& request : m_sim->requests()) QVERIFY(!fromClient(request));
    QVERIFY(ui::shownBoxes().empty());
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
    QCOMPARE(m_app->state.loggedIn, 1);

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
    QVERIFY2(query.find("bdstoken=" + m_app->state.bdstoken) != std::string::npos, query.c_str());

    // What the simulator's own pages give a logged-in user.
    const testing::SimSession expected = m_sim->login();
    QCOMPARE(m_app->state.userName, expected.userName);
    QCOMPARE(welcome(), QString::fromStdString(expected.userName));
    QVERIFY(!m_app->state.bdstoken.empty());
    QCOMPARE(m_app->state.appId, expected.appId);
  }

  // While the browser still holds the login, the window closes by itself at once, without
  // any user action, and the bootstrap runs again.
  void theBrowserStillHoldsTheLogin() {
    loginThroughTheBrowser();
    m_app->state.loggedIn = 0;
    window().setText(Field::Welcome, "");
    m_sim->reset(/*keepSessions=*/true);
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(m_app->state.loggedIn, 1);
    QCOMPARE(requestsTo(*m_sim, "/api/report/user", From::Client).size(), size_t(1));
    QCOMPARE(m_app->state.userName, m_sim->login().userName);
    QCOMPARE(welcome(), QString::fromStdString(m_app->state.userName));
  }

  // The profile is kept on disk: a new start of the program finds the login, and the stored
  // cookies reach the core's store before the bootstrap.
  void aReturningUserIsStillLoggedIn() {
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
    const auto browserHome = requestsTo(*m_sim, "/disk/home", From::Browser);
    QVERIFY(!browserHome.empty());
    const std::string session = cookiePair(headerOf(browserHome.back(), "Cookie"), "BDUSS");
    QVERIFY(!session.empty());

    m_sim->reset(/*keepSessions=*/true);
    const QString second = runStep("return");
    QCOMPARE(second, first);
    // No form this time, and the bootstrap carried the stored session cookie.
    QVERIFY(requestsTo(*m_sim, "/login", From::Browser).empty());
    const auto reports = requestsTo(*m_sim, "/api/report/user", From::Client);
    QCOMPARE(reports.size(), size_t(1));
    QCOMPARE(cookiePair(headerOf(reports[0], "Cookie"), "BDUSS"), session);
  }

  void aSecondLoginIsRefusedAndSendsNothing() {
    m_app->state.loggedIn = 1;
    m_sim->reset(true);
    ui::setNextAnswer(0);
    QTest::mouseClick(window().button(Command::Login), Qt::LeftButton);
    QCOMPARE(ui::shownBoxes().size(), size_t(1));
    const ui::ShownBox& box = ui::shownBoxes().front();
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
  std::printf("loggedIn=%d welcome=%s\n", program.state.loggedIn, welcome.toUtf8().constData());
  return 0;
}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("NETDISK_LOGIN_STEP")) return runLoginStep(argc, argv);
  return netdisk::testing::runGuiTest<LoginTest>(argc, argv);
}
#include "login_test.moc"
