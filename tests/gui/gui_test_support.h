#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/desktop_app.h"
#include "app/result_model.h"
#include "run/batch.h"
#include "scripted_dialogs.h"
#include "support/listed_paths.h"
#include "support/sim_login.h"
#include "support/sim_process.h"
#include "text/codepage.h"

namespace netdisk::testing {

/// The dialogs every program under test asks (one per test process: the UI thread is one).
inline ScriptedDialogs& dialogs() {
  static ScriptedDialogs scripted;
  return scripted;
}

/// Where the tests save their screenshots (the build folder's screenshots/); a run with
/// QT_SCALE_FACTOR set gets its own names ("main_window_empty-x1.5.png").
inline QString screenshotPath(const QString& name) {
  QDir().mkpath(QStringLiteral(NETDISK_SCREENSHOT_DIR));
  QString file = name;
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
  if (!scale.isEmpty()) file.insert(file.lastIndexOf(u'.'), QStringLiteral("-x") + scale);
  return QStringLiteral(NETDISK_SCREENSHOT_DIR "/") + file;
}

/// Runs `action` on the UI thread as soon as `ready()` holds, checking every 10 ms; gives up
/// after `limitMs`. Used to act while a command waits inside a click.
inline void whenReady(std::function<bool()> ready, std::function<void()> action,
                      int limitMs = 30000) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    const bool go = ready();
    if (!go && clock->elapsed() < limitMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (go) action();
  });
  timer->start(10);
}

/// Logs the program in the way the login window leaves it: the simulator's session cookies in
/// the cookie store, an active session and its values; then forgets what the login recorded.
inline void logInDirectly(DesktopApp& app, SimProcess& sim) {
  const SimSession session = sim.login();
  addLoginCookies(app.cookies, sim.baseUrl(), session.cookie);
  app.state.session = Session::Active;
  app.state.sessionValues.bdstoken = session.bdstoken;
  app.state.sessionValues.appId = session.appId;
  app.state.sessionValues.userName = session.userName;
  app.window.sessionChanged();
  sim.reset(/*keepSessions=*/true);
}

/// The desktop program against a netdisk-sim of its own holding `files` (UTF-8; --quiet and
/// `simArgs`), its pauses scaled by `paceScale`, its runs recorded in `journalFolder` (empty: the
/// default folder), logged in, its window shown: where most GUI tests begin. Gives whether the
/// window showed.
inline bool startProgram(std::unique_ptr<SimProcess>& sim, std::unique_ptr<DesktopApp>& app,
                         const std::vector<std::string>& files,
                         std::vector<std::string> simArgs = {},
                         const std::string& journalFolder = {}, double paceScale = 0) {
  simArgs.insert(simArgs.begin(), "--quiet");
  sim = std::make_unique<SimProcess>(SimProcess::withFiles(files, simArgs));
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = sim->baseUrl();
  app = std::make_unique<DesktopApp>(hosts, journalFolder, &dialogs());
  app->pacer.setPaceScale(paceScale);
  logInDirectly(*app, *sim);
  app->window.show();
  return QTest::qWaitForWindowExposed(&app->window);
}

/// Ends the program, then its simulator; the dialogs forget what they were told.
inline void stopProgram(std::unique_ptr<SimProcess>& sim, std::unique_ptr<DesktopApp>& app) {
  dialogs().clear();
  app.reset();
  sim.reset();
}

/// Lists these paths (UTF-8) in the program as a search for `keyword` would have; `folders` are
/// listed as folders.
inline void listPaths(DesktopApp& app, const std::vector<std::string>& utf8Paths,
                      const std::string& keyword, const std::set<std::string>& folders = {}) {
  app.state.listing = listingOf(utf8Paths, keyword, folders);
  app.window.listingCleared();
  app.window.rowsAdded(0, app.state.listing.size());
  app.window.refreshPreview();
}

/// The batch the result list shows (null while it shows the search's rows with their preview).
inline const Batch* shownBatch(DesktopApp& app) { return app.window.resultModel().batch(); }

/// The paths of the files the simulator's account holds.
inline std::set<std::string> filesOf(const SimProcess& sim) {
  const std::vector<std::string> paths = sim.filePaths();
  return {paths.begin(), paths.end()};
}

/// The text of a cell of the result list as the model gives it (listing row, model column).
inline QString cellText(DesktopApp& app, int row, int column) {
  QCoreApplication::processEvents();  // as shown once the window has answered pending edits
  return app.window.resultModel().index(row, column).data().toString();
}

/// Types `text` into `widget` key by key, as a user with an input method would (QTest's key
/// clicks take only ASCII).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
  QCoreApplication::processEvents();  // the window answers an edit when its loop comes back
}

/// Threads of this process (from /proc).
inline int threadCount() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

template <typename TestClass>
int runGuiTest(int argc, char** argv) {
  QTemporaryDir dataHome;
  if (qEnvironmentVariableIsEmpty("NETDISK_TEST_KEEP_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    qputenv("XDG_STATE_HOME", (dataHome.path() + QStringLiteral("/state")).toUtf8());
  }
  netdisk::prepareApplication();
  QApplication app(argc, argv);
  netdisk::configureApplication(app);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace netdisk::testing

/// A QtTest main with the program's application settings and a fresh data folder, so the
/// browser profile of one run never leaks into the next (NETDISK_TEST_KEEP_DATA_HOME keeps the
/// caller's XDG_DATA_HOME instead, to run two steps against one profile).
#define NETDISK_GUI_TEST_MAIN(TestClass) \
  int main(int argc, char** argv) { return netdisk::testing::runGuiTest<TestClass>(argc, argv); }
