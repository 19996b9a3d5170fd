// The cookie bridge: cookie lines both ways, a cookie that an answer sets reaching the
// browser, so the browser is logged in by a login the program's own requests made, and the
// core keeping the session while the profile's cookies are read.
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

#include "app/cookie_bridge.h"
#include "app/login_session.h"
#include "gui_test_support.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

namespace {

ServiceHosts hostsOf(const SimProcess& sim) {
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = sim.baseUrl();
  return hosts;
}

// The program beside a simulator, with the browser profile its login window uses.
struct ProgramLogin {
  ProgramLogin() : sim({"--demo"}), app(hostsOf(sim)), session(&app.cookies) {}

  // Logs in with the program's own request; true once the bridge gave the browser the cookies.
  bool logIn() {
    QSignalSpy copied(session.bridge(), &CookieBridge::copiedToBrowser);
    app.http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo");
    return copied.wait(5000) || !copied.isEmpty();
  }

  // The value of the core's cookie `name`; empty when it holds none.
  std::string coreValue(const std::string& name) const {
    for (const std::string& line : app.cookies.netscapeLines()) {
      if (line.find('\t' + name + '\t') != std::string::npos)
        return line.substr(line.rfind('\t') + 1);
    }
    return {};
  }

  // Loads the home page in `page`; true when it shows the logged-in page.
  bool showHome(QWebEnginePage& page) {
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(QString::fromStdString(sim.baseUrl() + "/disk/home")));
    return loaded.wait(15000) && page.title() == QStringLiteral("百度网盘-全部文件");
  }

  SimProcess sim;
  DesktopApp app;
  LoginSession session;
};

}  // namespace

class CookieBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void linesBothWays_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("host-only session cookie") << "127.0.0.1\tFALSE\t/\tFALSE\t0\tSTOKEN\tabc";
    QTest::newRow("HttpOnly, lasting") << "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\t"
                                          "BDUSS\tx=y";
    QTest::newRow("domain cookie, secure, path")
        << ".baidu.com\tTRUE\t/disk\tTRUE\t4102444800\tBAIDUID\t0A1B:FG=1";
  }

  void linesBothWays() {
    QFETCH(QString, line);
    const std::optional<QNetworkCookie> cookie = CookieBridge::cookieFromLine(line.toStdString());
    QVERIFY(cookie);
    QCOMPARE(QString::fromStdString(CookieBridge::netscapeLine(*cookie)), line);
  }

  void linesThatAreNoCookies_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("comment") << "# Netscape HTTP Cookie File";
    QTest::newRow("empty") << "";
    QTest::newRow("too few fields") << "127.0.0.1\tFALSE\t/\tFALSE\t0\tname";
    QTest::newRow("no name") << "127.0.0.1\tFALSE\t/\tFALSE\t0\t\tvalue";
  }

  void linesThatAreNoCookies() {
    QFETCH(QString, line);
    QVERIFY(!CookieBridge::cookieFromLine(line.toStdString()));
  }

  // The program logs in with its own request; the browser then shows the logged-in page
  // with the session cookie of that answer.
  void answerCookiesReachTheBrowser() {
    ProgramLogin program;
    QVERIFY(program.logIn());
    const std::string sessionCookie = program.coreValue("BDUSS");
    QVERIFY(!sessionCookie.empty());

    program.sim.reset(/*keepSessions=*/true);
    QWebEnginePage page(program.session.profile());
    QVERIFY(program.showHome(page));
    bool sentByBrowser = false;
    for (const auto& request : program.sim.requests()) {
      if (request["path"] != "/disk/home") continue;
      for (const auto& header : request["headers"]) {
        if (QString::fromStdString(header[0]).compare("Cookie", Qt::CaseInsensitive) == 0 &&
            header[1].get<std::string>().find("BDUSS=" + sessionCookie) != std::string::npos) {
          sentByBrowser = true;
        }
      }
    }
    QVERIFY(sentByBrowser);
  }

  // A cookie set anew (a second login's session) replaces the browser's older value: the
  // browser reports the old value removed and the new one added, and the core keeps the new.
  void aCookieSetAnewStaysInTheCore() {
    ProgramLogin program;
    QVERIFY(program.logIn());
    const std::string first = program.coreValue("BDUSS");
    QWebEnginePage page(program.session.profile());
    QVERIFY(program.showHome(page));
    QSignalSpy removed(program.session.profile()->cookieStore(),
                       &QWebEngineCookieStore::cookieRemoved);
    QVERIFY(program.logIn());
    const std::string second = program.coreValue("BDUSS");
    QVERIFY(!second.empty() && second != first);
    // The spy is connected after the bridge: once it has the old value's removal, so has the
    // bridge.
    const auto oldValueRemoved = [&] {
      for (const QList<QVariant>& signal : removed) {
        const auto cookie = signal.at(0).value<QNetworkCookie>();
        if (cookie.name() == "BDUSS" && cookie.value().toStdString() == first) return true;
      }
      return false;
    };
    QTRY_VERIFY(oldValueRemoved());
    QCOMPARE(program.coreValue("BDUSS"), second);
  }

  // Reading the profile's cookies deletes them and sets them again; the core keeps the session
  // all along, also when the read outlasts its wait, so no request goes out without it.
  void aReadNeverTakesTheSessionFromTheCore() {
    ProgramLogin program;
    QVERIFY(program.logIn());
    // The browser shows the logged-in page, as when the login window checks the session.
    QWebEnginePage page(program.session.profile());
    QVERIFY(program.showHome(page));

    // Connected after the bridge: each removal is seen once the bridge has handled it.
    int removals = 0;
    int sessionLost = 0;
    connect(program.session.profile()->cookieStore(), &QWebEngineCookieStore::cookieRemoved, this,
            [&](const QNetworkCookie& cookie) {
              if (cookie.name() == "BDUSS") ++removals;
              if (program.coreValue("BDUSS").empty()) ++sessionLost;
            });
    CookieBridge& bridge = *program.session.bridge();
    const QUrl origin(QString::fromStdString(program.sim.baseUrl()));
    bridge.coreHoldsSessionFor(origin, 0);  // the read goes on after the wait
    QVERIFY(bridge.coreHoldsSessionFor(origin, 15000));
    QCOMPARE(removals, 1);
    QCOMPARE(sessionLost, 0);
    QVERIFY(!program.coreValue("BDUSS").empty());
  }
};

NETDISK_GUI_TEST_MAIN(CookieBridgeTest)
#include "cookie_bridge_test.moc"
