// The cookie bridge: cookie lines both ways, and a cookie that an answer sets reaching the
// browser, so the browser is logged in by a login the program's own requests made.
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

#include "app/cookie_bridge.h"
#include "app/login_session.h"
#include "gui_test_support.h"
#include "support/sim_process.h"

using namespace netdisk;
using netdisk::testing::SimProcess;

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
    SimProcess sim({"--demo"});
    ServiceHosts hosts;
    hosts.web = hosts.staticContent = sim.baseUrl();
    DesktopApp app(hosts);
    LoginSession session(&app.cookies);
    QSignalSpy copied(session.bridge(), &CookieBridge::copiedToBrowser);

    app.http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo");
    QVERIFY(copied.wait(5000) || !copied.isEmpty());
    std::string sessionCookie;
    for (const std::string& line : app.cookies.netscapeLines()) {
      if (line.find("\tBDUSS\t") != std::string::npos)
        sessionCookie = line.substr(line.rfind('\t') + 1);
    }
    QVERIFY(!sessionCookie.empty());

    sim.reset(/*keepSessions=*/true);
    QWebEnginePage page(session.profile());
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(QString::fromStdString(sim.baseUrl() + "/disk/home")));
    QVERIFY(loaded.wait(15000));
    QCOMPARE(page.title(), QStringLiteral("百度网盘-全部文件"));
    bool sentByBrowser = false;
    for (const auto& request : sim.requests()) {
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
};

NETDISK_GUI_TEST_MAIN(CookieBridgeTest)
#include "cookie_bridge_test.moc"
