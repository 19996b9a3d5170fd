// The batch runs' client cost against netdisk-sim over loopback: 2 000 files unpaced (CPU and
// requests per file, peak memory); queries per file for a task that takes 2 s; search and
// replace of 2 000 files at a tenth of the service's pace and of the careful pace, and a move of
// them; and what
// settling 2 000 rows whose answers were lost costs in lookups; a walk of 100 000 files in 2 000
// folders at a tenth of the service's pace, against its floor.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "batch/batch_commands.h"
#include "batch/run_book.h"
#include "batch/settle.h"
#include "search/search_command.h"
#include "support/sim_client.h"

namespace netdisk {
namespace {

using testing::SimClient;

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

// Pauses really wait (times `scale`), random numbers are random.
class RealPacer : public Pacer {
 public:
  explicit RealPacer(double scale = 1) : m_scale(scale) {}
  bool pause(int ms) override {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms * m_scale));
    return true;
  }
  int randomInRange(int low, int high) override {
    return std::uniform_int_distribution<int>(low, high)(m_random);
  }
  bool stopRequested() const override { return false; }
  double paceScale() const override { return m_scale; }

 private:
  double m_scale;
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

RenameRequest prefixing(int perTask) {
  RenameRequest request = affixRequest("n_", "");
  request.perTask = perTask;
  return request;
}

int requestsTo(const SimClient& client, const char* path) { return client.requestsTo(path); }

void BM_RenameRunUnpaced(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const int perTask = static_cast<int>(state.range(1));
  SimClient client(numberedFiles(files), {"--quiet"});
  double cpu = 0, peakKb = 0;
  int requests = 0;
  size_t succeeded = 0;
  for (auto _ : state) {
    client.list(numberedFiles(files), "文件");
    const double before = cpuSeconds();
    succeeded = renameCommand(client.ctx, prefixing(perTask)).totals.succeeded;
    cpu += cpuSeconds() - before;
    state.PauseTiming();
    peakKb = peakRssKb();  // before the request log is fetched and parsed here
    requests = requestsTo(client, "/api/filemanager") + requestsTo(client, "/share/taskquery");
    client.sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_file"] = cpu / runs / files * 1e3;
  state.counters["requests_per_file"] = static_cast<double>(requests) / files;
  state.counters["renamed"] = static_cast<double>(succeeded);
  state.counters["peak_rss_kb"] = peakKb;
}
BENCHMARK(BM_RenameRunUnpaced)
    ->Args({2000, 1})
    ->Args({2000, 100})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A task that takes 2 s (two stages of 1 s), followed at the service's pace: task queries per
// file. Back-to-back polling sent thousands.
void BM_QueriesForATwoSecondTask(benchmark::State& state) {
  const int files = 5;
  SimClient client(numberedFiles(files),
                   {"--quiet", "--task-steps", "0", "--task-step-ms", "1000"});
  RealPacer pacer;
  CommandContext ctx{client.state,    pacer,       client.prompts, client.login,
                     client.progress, client.http, client.hosts};
  int queries = 0;
  for (auto _ : state) {
    client.list(numberedFiles(files), "文件");
    renameCommand(ctx, prefixing(1));
    state.PauseTiming();
    queries = requestsTo(client, "/share/taskquery");
    client.sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  state.counters["queries_per_file"] = static_cast<double>(queries) / files;
}
BENCHMARK(BM_QueriesForATwoSecondTask)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Search and a batch of 2 000 files, 100 a task, at a tenth of the service's pace against a
// simulator whose times are scaled alike: tasks of two steps of 50 ms (a task of 100 files
// takes 595 ms: 20 of them, 11.9 s, are the service's own time), 60 requests at once then 10 a
// second, 111 while a task runs. `batch` runs the batch over the listed files and gives its
// successes, counted as `done`. The refusals the simulator gave are read from /__state.
template <typename RunBatch>
void atATenthOfThePace(benchmark::State& state, PaceMode mode, const char* done,
                       const RunBatch& batch) {
  SimClient client(numberedFiles(2000), {"--quiet", "--task-steps", "2", "--task-step-ms", "50",
                                         "--rate-limit", "60:10", "--busy-while-running"});
  RealPacer pacer(0.1);
  CommandContext ctx{client.state,    pacer,       client.prompts, client.login,
                     client.progress, client.http, client.hosts};
  double wall = 0;
  size_t succeeded = 0;
  nlohmann::json refusals;
  for (auto _ : state) {
    client.state.paceMode = mode;
    client.state.pace = RequestPace();
    const auto start = std::chrono::steady_clock::now();
    searchCommand(ctx, {codepage::utf8ToGbk("文件"), 0});
    succeeded = batch(ctx);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    refusals = client.sim.state()["refusals"];
    client.sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  const double perRun = wall / static_cast<double>(state.iterations());
  const double serviceSeconds = 20 * 2 * 0.050 * (1 + 99 / 20.0);
  state.counters["wall_s"] = perRun;
  state.counters["service_s"] = serviceSeconds;
  state.counters["times_service"] = perRun / serviceSeconds;
  state.counters["real_pace_min"] = perRun / 0.1 / 60;
  state.counters[done] = static_cast<double>(succeeded);
  state.counters["refused_31034"] = refusals.value("31034", -1);
  state.counters["refused_111"] = refusals.value("111", -1);
}

// A replace, side by side at the service's pace (arg 0) and the careful pace (arg 1).
void BM_ReplaceOfTwoThousandAtATenthOfThePace(benchmark::State& state) {
  const PaceMode mode = state.range(0) == 0 ? PaceMode::Service : PaceMode::Careful;
  atATenthOfThePace(state, mode, "renamed", [](CommandContext& ctx) {
    RenameRequest request =
        replaceRequest(codepage::utf8ToGbk("文件"), codepage::utf8ToGbk("报告"));
    request.perTask = 100;
    return renameCommand(ctx, request).totals.succeeded;
  });
}
BENCHMARK(BM_ReplaceOfTwoThousandAtATenthOfThePace)
    ->ArgName("careful")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The same files moved into a folder that does not exist yet (it is made first, and the
// destination listed before the plan), at the service's pace.
void BM_MoveOfTwoThousandAtATenthOfThePace(benchmark::State& state) {
  atATenthOfThePace(state, PaceMode::Service, "moved", [](CommandContext& ctx) {
    PlaceRequest request;
    request.operation = Operation::Move;
    request.dest = codepage::utf8ToGbk("/整理/${ext}");
    request.naming.perTask = 100;
    return placeCommand(ctx, request).totals.succeeded;
  });
}
BENCHMARK(BM_MoveOfTwoThousandAtATenthOfThePace)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A folder's tree walked at a tenth of the service's pace: 100 000 files in 2 000 folders (40
// groups of 50, 50 files each), the simulator allowing 60 requests at once then 10 a second.
// The floor is the pages the walk must ask for at that rate (the first 60 at once); the
// refusals the simulator gave are read from /__state.
void BM_WalkOfAHundredThousandInTwoThousandFolders(benchmark::State& state) {
  std::vector<std::string> paths;
  paths.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    char path[64];
    const int folder = i / 50;
    std::snprintf(path, sizeof path, "/树/g_%02d/d_%04d/f_%06d.txt", folder / 50, folder, i);
    paths.emplace_back(path);
  }
  SimClient client(paths, {"--quiet", "--rate-limit", "60:10"});
  RealPacer pacer(0.1);
  CommandContext ctx{client.state,    pacer,       client.prompts, client.login,
                     client.progress, client.http, client.hosts};
  double wall = 0;
  std::size_t rows = 0;
  int pages = 0;
  nlohmann::json refusals;
  for (auto _ : state) {
    client.state.pace = RequestPace();
    const auto start = std::chrono::steady_clock::now();
    SearchRequest request;
    request.folder = codepage::utf8ToGbk("/树");
    const SearchResult result = searchCommand(ctx, request);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    rows = client.state.listing.size();
    pages = result.pagesFetched;
    refusals = client.sim.state()["refusals"];
    client.sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  const double perRun = wall / static_cast<double>(state.iterations());
  const double floor = std::max(0, pages - 60) / 10.0;
  state.counters["wall_s"] = perRun;
  state.counters["floor_s"] = floor;
  state.counters["times_floor"] = perRun / floor;
  state.counters["pages"] = pages;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["refused_31034"] = refusals.value("31034", -1);
  state.counters["peak_rss_mb"] = peakRssKb() / 1024;
}
BENCHMARK(BM_WalkOfAHundredThousandInTwoThousandFolders)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// After delete tasks whose answers were lost: 2 000 rows in 20 folders, half of them gone, each
// looked up in the account. Lookup requests per row, and the pacing they ask for (the pacer
// does not wait).
void BM_SettlingLostDeleteAnswers(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::vector<std::string> listed = numberedFiles(files);
  std::vector<std::string> left;
  for (int i = 1; i < files; i += 2) left.push_back(listed[static_cast<size_t>(i)]);
  SimClient client(left, {"--quiet"});
  int requests = 0, settled = 0, pausedMs = 0;
  for (auto _ : state) {
    client.list(listed, "文件");
    auto batch = std::make_shared<Batch>();
    batch->listing = client.state.listing;
    batch->plan = planDelete(batch->listing, {});
    RunBook book(client.ctx, batch, nullptr);
    std::vector<PendingRow> pending;
    for (const std::size_t row : batch->plan.order)
      pending.push_back({.row = row, .taskEnded = true});
    client.pacer.pauses.clear();
    requests = settleRows(client.ctx, book, pending, settleBound(), SettleUse::Run);
    state.PauseTiming();
    settled = static_cast<int>(batch->run.totals.succeeded + batch->run.totals.failed);
    pausedMs = 0;
    for (const int ms : client.pacer.pauses) pausedMs += ms;
    client.sim.reset(/*keepSessions=*/true);
    state.ResumeTiming();
  }
  state.counters["requests"] = requests;
  state.counters["requests_per_row"] = static_cast<double>(requests) / files;
  state.counters["settled"] = settled;
  state.counters["paced_wait_s"] = pausedMs / 1000.0;
}
BENCHMARK(BM_SettlingLostDeleteAnswers)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace netdisk

BENCHMARK_MAIN();
