// The rename run's client cost against netdisk-sim over loopback: 2 000 files with the pacing
// scaled to 0 (CPU per file, requests per file, peak memory), and 20 files with the real
// pacing of 1-3 s after every row (wall time per file).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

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

// One rename run (affix mode) over `paths`; gives the number of rows marked "成功".
int renameRun(SimProcess& sim, testing::FakeShell& shell, const std::vector<std::string>& paths) {
  const testing::SimSession session = sim.login();
  CookieStore cookies;
  for (size_t begin = 0; begin < session.cookie.size();) {
    size_t end = session.cookie.find("; ", begin);
    if (end == std::string::npos) end = session.cookie.size();
    cookies.addSetCookie(sim.baseUrl() + "/",
                         session.cookie.substr(begin, end - begin) + "; Path=/");
    begin = end + 2;
  }
  CurlHttpClient http(cookies, shell);
  testing::FakeView view;
  AppState state;
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = sim.baseUrl();
  CommandContext ctx{state, view, shell, http, hosts};
  state.loggedIn = 1;
  state.bdstoken = session.bdstoken;
  state.appId = session.appId;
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

}  // namespace
}  // namespace netdisk

BENCHMARK_MAIN();
