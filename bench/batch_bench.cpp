// The rename run's client cost against netdisk-sim over loopback: 2 000 files with the pacing
// scaled to 0 (CPU per file, requests per file, peak memory), and 20 files with the real
// pacing of 1-3 s after every row (wall time per file); and what an uncertain delete of 2 000
// files costs to sort out.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <thread>

#include "batch/keyword_relist.h"
#include "batch/rename_batch.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk {
namespace {

using testing::SimProcess;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// A shell whose pauses really wait and whose random numbers are random: the real pacing.
class PacedShell : public testing::FakeShell {
 public:
  void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  int randomInRange(int low, int high) override {
    return std::uniform_int_distribution<int>(low, high)(m_random);
  }

 private:
  std::mt19937 m_random{std::random_device{}()};
};

std::vector<std::string> numberedFiles(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/bench/folder_%02d/文件_%05d.txt", i / 100, i);
    paths.push_back(name);
  }
  return paths;
}

// Logs in to the simulator: the cookies, hosts and session values of `state`.
void logIn(SimProcess& sim, CookieStore& cookies, AppState& state, ServiceHosts& hosts) {
  const testing::SimSession session = sim.login();
  for (size_t begin = 0; begin < session.cookie.size();) {
    size_t end = session.cookie.find("; ", begin);
    if (end == std::string::npos) end = session.cookie.size();
    cookies.addSetCookie(sim.baseUrl() + "/",
                         session.cookie.substr(begin, end - begin) + "; Path=/");
    begin = end + 2;
  }
  hosts.web = hosts.staticContent = sim.baseUrl();
  state.loggedIn = 1;
  state.bdstoken = session.bdstoken;
  state.appId = session.appId;
}

// The client side of a command, logged in to `sim`.
struct LoggedInClient {
  LoggedInClient(SimProcess& sim, testing::FakeShell& shell) : http(cookies, shell) {
    logIn(sim, cookies, state, hosts);
  }
  CookieStore cookies;
  CurlHttpClient http;
  testing::FakeView view;
  AppState state;
  ServiceHosts hosts;
};

// One rename run (affix mode) over `paths`; gives the number of rows marked "成功".
int renameRun(SimProcess& sim, testing::FakeShell& shell, const std::vector<std::string>& paths) {
  LoggedInClient client(sim, shell);
  AppState& state = client.state;
  testing::FakeView& view = client.view;
  CommandContext ctx{state, view, shell, client.http, client.hosts};
  for (const std::string& utf8 : paths) {
    const Text path = codepage::utf8ToGbk(utf8);
    const int row = view.appendRow();
    view.setCell(row, 1, path);
    state.foundNames.push_back(path.substr(path.rfind('/') + 1));
    state.foundPaths.push_back(path);
  }
  view.setText(Field::Prefix, "n_");
  sim.reset(/*keepSessions=*/true);
  renameCommand(ctx, RenameMode::Affix);
  const Text success = codepage::utf8ToGbk("成功");
  int succeeded = 0;
  for (const auto& row : view.rows()) succeeded += row[2] == success;
  return succeeded;
}

int taskRequests(const SimProcess& sim) {
  int n = 0;
  for (const auto& request : sim.requests()) {
    n += request["path"] == "/api/filemanager" || request["path"] == "/share/taskquery";
  }
  return n;
}

void BM_RenameRunUnpaced(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::vector<std::string> paths = numberedFiles(files);
  SimProcess sim = SimProcess::withFiles(paths);
  testing::FakeShell shell;  // pauses scaled to nothing
  double cpu = 0;
  int requests = 0, succeeded = 0;
  double peakKb = 0;
  for (auto _ : state) {
    const double before = cpuSeconds();
    succeeded = renameRun(sim, shell, paths);
    cpu += cpuSeconds() - before;
    state.PauseTiming();
    peakKb = peakRssKb();  // before the request log is fetched and parsed here
    requests = taskRequests(sim);
    sim.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_file"] = cpu / runs / files * 1e3;
  state.counters["requests_per_file"] = static_cast<double>(requests) / files;
  state.counters["renamed"] = succeeded;
  state.counters["peak_rss_kb"] = peakKb;
}
BENCHMARK(BM_RenameRunUnpaced)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_RenameRunRealPacing(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::vector<std::string> paths = numberedFiles(files);
  SimProcess sim = SimProcess::withFiles(paths);
  PacedShell shell;
  int succeeded = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    succeeded = renameRun(sim, shell, paths);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    sim.reset();
    state.ResumeTiming();
  }
  state.counters["wall_s_per_file"] = wall / static_cast<double>(state.iterations()) / files;
  state.counters["renamed"] = succeeded;
}
BENCHMARK(BM_RenameRunRealPacing)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// After a delete task whose outcome is unknown: which of the listed files are left, learnt from
// the keyword's search pages. Half of the listed files are gone. Requests per listed row, and the
// pacing the pages ask for (the shell does not wait).
void BM_UncertainDeleteCheck(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::vector<std::string> listed = numberedFiles(files);
  std::vector<std::string> left;
  for (int i = 1; i < files; i += 2) left.push_back(listed[static_cast<size_t>(i)]);
  SimProcess sim = SimProcess::withFiles(left);
  testing::FakeShell shell;
  LoggedInClient client(sim, shell);
  CommandContext ctx{client.state, client.view, shell, client.http, client.hosts};
  std::vector<Text> paths;
  for (const std::string& utf8 : listed) paths.push_back(codepage::utf8ToGbk(utf8));
  const Text keyword = codepage::utf8ToGbk("文件");
  sim.reset(/*keepSessions=*/true);

  int requests = 0, present = 0, pausedMs = 0;
  for (auto _ : state) {
    shell.pauses.clear();
    const std::vector<Presence> presence = relistKeyword(ctx, keyword, paths, {});
    state.PauseTiming();
    present = static_cast<int>(std::count(presence.begin(), presence.end(), Presence::Present));
    pausedMs = std::accumulate(shell.pauses.begin(), shell.pauses.end(), 0);
    requests = static_cast<int>(sim.requests().size());
    sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  state.counters["requests"] = requests;
  state.counters["requests_per_row"] = static_cast<double>(requests) / files;
  state.counters["present"] = present;
  state.counters["paced_wait_s"] = pausedMs / 1000.0;
}
BENCHMARK(BM_UncertainDeleteCheck)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace netdisk

BENCHMARK_MAIN();
