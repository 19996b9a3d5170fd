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
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"
#include "web/utf8_decoding.h"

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
  RegexMatcher matcher;
  size_t files = 0;
  for (auto _ : state) {
    std::vector<FoundFile> found = readSearchPage(matcher, answer);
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
  for (size_t begin = 0; begin < s.session.cookie.size();) {
    size_t end = s.session.cookie.find("; ", begin);
    if (end == std::string::npos) end = s.session.cookie.size();
    cookies.addSetCookie(s.sim.baseUrl() + "/",
                         s.session.cookie.substr(begin, end - begin) + "; Path=/");
    begin = end + 2;
  }
  testing::FakeShell shell;  // pauses return at once
  CurlHttpClient http(cookies, shell);
  ServiceHosts hosts;
  hosts.web = hosts.staticContent = s.sim.baseUrl();
  const Text keyword = codepage::utf8ToGbk("文档");
  int rows = 0;
  double cpu = 0;
  for (auto _ : state) {
    testing::FakeView view;
    AppState appState;
    appState.loggedIn = 1;
    appState.bdstoken = s.session.bdstoken;
    appState.appId = s.session.appId;
    view.setText(Field::Keyword, keyword);
    view.setText(Field::Pages, std::to_string(pages + 1));  // the box's N fetches N - 1 pages
    CommandContext ctx{appState, view, shell, http, hosts};
    const double start = processCpuSeconds();
    searchCommand(ctx);
    cpu += processCpuSeconds() - start;
    rows = view.rowCount();
    if (rows != pages * 100) state.SkipWithError("the search listed an unexpected row count");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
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
