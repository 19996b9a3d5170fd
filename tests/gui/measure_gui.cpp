// Measures the desktop program: time to the main window, memory before and after the login
// window, and the longest event-loop stall while a request waits on a slow simulator, while a
// search lists 20 000 rows and while a folder walk lists 100 000.
// Not a test: run it by hand (QT_QPA_PLATFORM=offscreen) and read the numbers it prints.
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <functional>

#include "app/login_window.h"
#include "gui_test_support.h"
#include "plan/plan.h"
#include "support/sim_process.h"

using namespace netdisk;

namespace {

// Resident memory of a process in KiB (VmRSS), 0 when unreadable.
long rssKb(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

// Resident memory of the browser's helper processes started by this one.
long childrenRssKb() {
  long total = 0;
  const QString self = QString::number(getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1()) total += rssKb(pid);
  }
  return total;
}

// Milliseconds since this process started (from /proc, 10 ms resolution).
// Runs `work` on the UI thread; gives how long it took and the longest gap between ticks of a
// 1 ms timer meanwhile (the longest the event loop stalled).
struct Stall {
  qint64 elapsed = 0;
  qint64 longest = 0;
};
Stall measureStall(const std::function<void()>& work) {
  Stall stall;
  QElapsedTimer gap, clock;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { stall.longest = std::max(stall.longest, gap.restart()); });
  clock.start();
  gap.start();
  ticker.start();
  work();
  ticker.stop();
  stall.longest = std::max(stall.longest, gap.elapsed());
  stall.elapsed = clock.elapsed();
  return stall;
}

double msSinceProcessStart() {
  QFile uptime(QStringLiteral("/proc/uptime"));
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!uptime.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) return -1;
  const double upSeconds = uptime.readAll().split(' ').first().toDouble();
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const double startTicks = fields.value(19).toDouble();  // field 22: starttime
  return upSeconds * 1000.0 - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  prepareApplication();
  QApplication app(argc, argv);
  configureApplication(app);

  testing::SimProcess sim({"--demo", "--latency-ms", "2000"});
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = sim.baseUrl();
  QElapsedTimer toWindow;
  toWindow.start();
  DesktopApp program(hosts);
  program.window.show();
  if (!QTest::qWaitForWindowExposed(&program.window)) return 1;
  std::printf(
      "main window shown: %lld ms after main() (%lld ms for the window itself), "
      "%.0f ms after process start (simulator start included)\n",
      sinceMain.elapsed(), toWindow.elapsed(), msSinceProcessStart());

  const QString self = QString::number(getpid());
  QTest::qWait(200);
  const long before = rssKb(self);
  long whileOpen = 0, helpersWhileOpen = 0;
  testing::whenReady(
      [&] {
        auto* login = program.window.findChild<LoginWindow*>();
        return login && !login->browser()->title().isEmpty() &&
               login->browser()->title() != login->browser()->url().toString();
      },
      [&] {
        whileOpen = rssKb(self);
        helpersWhileOpen = childrenRssKb();
        auto* login = program.window.findChild<LoginWindow*>();
        login->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭"))->click();
      },
      60000);
  program.window.runCommand(Command::Login);
  QTest::qWait(200);
  std::printf(
      "resident memory: %ld KiB before the login window, %ld KiB while open "
      "(+%ld KiB in the browser's helper processes), %ld KiB after it closed\n",
      before, whileOpen, helpersWhileOpen, rssKb(self));

  // The event loop while a 2 s request waits.
  std::string answer;
  const Stall waiting = measureStall([&] { answer = program.http.get(sim.baseUrl() + "/").body; });
  std::printf("request of %lld ms (%zu bytes): longest event-loop stall %lld ms\n", waiting.elapsed,
              answer.size(), waiting.longest);

  // A search that lists 20 000 files (200 pages, pacing scaled to nothing), then typing into
  // 替换为 with all of them listed: the preview follows every keystroke.
  testing::SimProcess many({"--files", "20000", "--quiet"});
  ServiceHosts manyHosts;
  manyHosts.web = manyHosts.staticContent = many.baseUrl();
  DesktopApp listed(manyHosts, dataHome.path().toStdString() + "/runs");
  listed.pacer.setPaceScale(0);
  testing::logInDirectly(listed, many);
  listed.window.show();
  listed.window.findChild<QLineEdit*>(QStringLiteral("查找编辑框"))
      ->setText(QStringLiteral("文档"));
  const Stall listing = measureStall([&] { listed.window.runCommand(Command::Search); });
  std::printf("search listing %zu rows in %lld ms: longest event-loop stall %lld ms\n",
              listed.state.listing.size(), listing.elapsed, listing.longest);

  // A folder's tree of 100 000 files in 2 000 folders walked into the same window (2 000
  // pages of the folder listing, pacing scaled to nothing).
  {
    testing::SimProcess tree({"--tree", "100000:2000", "--quiet"});
    ServiceHosts treeHosts;
    treeHosts.web = treeHosts.staticContent = tree.baseUrl();
    DesktopApp walked(treeHosts, dataHome.path().toStdString() + "/runs");
    walked.pacer.setPaceScale(0);
    testing::logInDirectly(walked, tree);
    walked.window.show();
    walked.window.findChild<QLineEdit*>(QStringLiteral("文件夹编辑框"))
        ->setText(QStringLiteral("/树"));
    const Stall walk = measureStall([&] { walked.window.runCommand(Command::Search); });
    std::printf("folder walk listing %zu rows in %lld ms: longest event-loop stall %lld ms\n",
                walked.state.listing.size(), walk.elapsed, walk.longest);
  }

  auto* replacement = listed.window.findChild<QLineEdit*>(QStringLiteral("替换编辑框"));
  qint64 longestKey = 0;
  for (const QChar c : QStringLiteral("报告文档汇总")) {
    QElapsedTimer key;
    key.start();
    testing::typeText(replacement, QString(c));
    QCoreApplication::processEvents();
    longestKey = std::max(longestKey, key.elapsed());
  }
  std::printf("typing into 替换为 with %zu rows listed: longest keystroke %lld ms\n",
              listed.state.listing.size(), longestKey);
  QElapsedTimer planOnly;
  planOnly.start();
  planRename(listed.state.listing, listed.window.renameRequest(Function::Replace));
  const qint64 planMs = planOnly.elapsed();
  QElapsedTimer modelOnly;
  modelOnly.start();
  listed.window.rowsChanged(0, listed.state.listing.size() - 1);
  QCoreApplication::processEvents();
  std::printf("of which the plan %lld ms, the list's update %lld ms\n", planMs,
              modelOnly.elapsed());
  return waiting.longest < 50 ? 0 : 2;
}
