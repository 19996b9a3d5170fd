// The search's client cost: one answer page of 100 files decoded and listed, and whole searches
// of 500 and 2 000 files (5 and 20 pages of 100) against a `--files 5000` netdisk-sim over
// loopback with the pacing scaled to 0. Process CPU time counts only this client: the simulator
// is another process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ctime>
#include <string>
#include <vector>

#include "search/search_command.h"
#include "search/search_page.h"
#include "support/fake_ports.h"
#include "support/sim_login.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk {
namespace {

using testing::SimProcess;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// The simulator of every search benchmark, logged in once.
struct BenchSim {
  SimProcess sim{{"--files", "5000", "--quiet"}};
  testing::SimSession session = sim.login();
};

BenchSim& benchSim() {
  static BenchSim instance;
  return instance;
}

// One page of 100 generated files as the simulator answers it.
std::string hundredFileAnswer() {
  BenchSim& s = benchSim();
  const std::string key = "%E6%96%87%E6%A1%A3";  // 文档
  return s.sim
      .get("/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=1&num=100&key=" + key +
               s.session.apiQuery(),
           s.session.cookie)
      .body;
}

void BM_ReadSearchPage(benchmark::State& state) {
  const std::string answer = hundredFileAnswer();
  size_t files = 0;
  for (auto _ : state) {
    std::vector<ListedEntry> found = readSearchPage(answer);
    files = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["files_per_page"] = static_cast<double>(files);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ReadSearchPage)->Unit(benchmark::kMicrosecond);

// A whole search through the command: request, decoding and listing of `pages` pages.
void BM_SearchCommand(benchmark::State& state) {
  BenchSim& s = benchSim();
  const int pages = static_cast<int>(state.range(0));
  CookieStore cookies;
  testing::addLoginCookies(cookies, s.sim.baseUrl(), s.session.cookie);
  ServiceHosts hosts{s.sim.baseUrl(), s.sim.baseUrl()};
  CurlHttpClient http(cookies, hosts);
  testing::FakePacer pacer;  // pauses return at once
  testing::FakePrompts prompts;
  testing::FakeLogin login;
  testing::RecordingProgress progress;
  const Text keyword = codepage::utf8ToGbk("文档");
  size_t rows = 0;
  double cpu = 0;
  for (auto _ : state) {
    AppState appState;
    appState.session = Session::Active;
    appState.sessionValues.bdstoken = s.session.bdstoken;
    appState.sessionValues.appId = s.session.appId;
    CommandContext ctx{appState, pacer, prompts, login, progress, http, hosts};
    const double start = processCpuSeconds();
    searchCommand(ctx, {keyword, pages});
    cpu += processCpuSeconds() - start;
    rows = appState.listing.size();
    if (rows != static_cast<size_t>(pages) * 100)
      state.SkipWithError("the search listed an unexpected row count");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["cpu_us_per_page"] = cpu / runs / pages * 1e6;
  state.counters["cpu_ms_per_search"] = cpu / runs * 1e3;
  state.counters["peak_rss_kb"] = peakRssKb();
}
BENCHMARK(BM_SearchCommand)
    ->Arg(5)
    ->Arg(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace netdisk

BENCHMARK_MAIN();
