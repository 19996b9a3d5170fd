// The preview's cost: the plan of a rename over the whole listing, recomputed per keystroke;
// and the journal's cost per row of a run (time and bytes).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_listing.h"
#include "journal/run_journal.h"
#include "plan/dupes.h"
#include "plan/name_order.h"
#include "plan/plan.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

void planBench(benchmark::State& state, const RenameRequest& request) {
  const Listing listing = listingOf(static_cast<int>(state.range(0)));
  size_t toSend = 0;
  for (auto _ : state) {
    toSend = planRename(listing, request).order.size();
    benchmark::DoNotOptimize(toSend);
  }
  state.counters["rows_to_send"] = static_cast<double>(toSend);
}

// The described replace: one rule.
void BM_PlanRename(benchmark::State& state) {
  planBench(state, replaceRequest(codepage::utf8ToGbk("文档"), codepage::utf8ToGbk("报告")));
}
BENCHMARK(BM_PlanRename)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Four rules: a regular expression with a group and a counter (`counter`), a replace, title case,
// and an affix of `prefix` and `suffix`.
RenameRequest fourRules(const char* counter, const char* prefix, const char* suffix) {
  RenameRequest request;
  Rule regex;
  regex.kind = RuleKind::Regex;
  regex.find = "^file_(\\d+) ";
  regex.with = codepage::utf8ToGbk(std::string("S01E") + counter + " $1 ");
  Rule replace;
  replace.kind = RuleKind::Replace;
  replace.find = codepage::utf8ToGbk("文档");
  replace.with = codepage::utf8ToGbk("报告");
  Rule title;
  title.kind = RuleKind::Case;
  title.letterCase = LetterCase::Title;
  Rule affix;
  affix.kind = RuleKind::Affix;
  affix.prefix = prefix;
  affix.suffix = suffix;
  request.rules = {regex, replace, title, affix};
  return request;
}

// The preview the window recomputes on every keystroke in the rules panel (a frame is 16 ms).
void BM_PlanFourRuleChain(benchmark::State& state) {
  planBench(state, fourRules("${start=1,padding=5}", "", "_v2"));
}
BENCHMARK(BM_PlanFourRuleChain)->Arg(20000)->Unit(benchmark::kMillisecond);

// Four rules with a date token, numbered in natural order: the order and the plan, as a
// preview makes them. Goal: 100 000 rows within 100 ms.
void BM_PlanFourRuleChainDatedNatural(benchmark::State& state) {
  RenameRequest request = fourRules("${start=1,padding=6}", "${date:mtime:%Y-%m-%d} ", "");
  const Listing listing = listingOf(static_cast<int>(state.range(0)));
  size_t toSend = 0;
  for (auto _ : state) {
    request.counterOrder = rowsInOrder(listing, NameOrder::Natural, false);
    toSend = planRename(listing, request).order.size();
    benchmark::DoNotOptimize(toSend);
  }
  state.counters["rows_to_send"] = static_cast<double>(toSend);
}
BENCHMARK(BM_PlanFourRuleChainDatedNatural)->Arg(100000)->Unit(benchmark::kMillisecond);

// The worst case while a rule is half typed: every new name is the same, so every row but the
// first is a duplicate of another row's new name.
void BM_PlanEveryNameEqual(benchmark::State& state) {
  RenameRequest request;
  Rule regex;
  regex.kind = RuleKind::Regex;
  regex.find = ".*";
  regex.with = "a";
  request.rules = {regex};
  planBench(state, request);
}
BENCHMARK(BM_PlanEveryNameEqual)->Arg(20000)->Unit(benchmark::kMillisecond);

// A run of `rows` rows, one task each: the plan's lines, then a line before each request and
// one after each outcome, synced before every request as the run does it.
void BM_JournalPerRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Batch batch;
  batch.listing = listingOf(rows);
  batch.plan = planRename(batch.listing, replaceRequest("x", "y"));
  const std::string folder = std::filesystem::temp_directory_path() / "netdisk-journal-bench";
  std::filesystem::remove_all(folder);
  double bytes = 0;
  for (auto _ : state) {
    RunHeader header;
    header.kind = RunKind::Replace;
    std::string why;
    std::unique_ptr<RunJournal> journal = RunJournal::begin(folder, header, batch, why);
    for (int i = 0; i < rows; ++i) {
      const auto row = static_cast<std::size_t>(i);
      journal->sending({row});
      journal->task(300000000000000 + row);
      journal->decided(row, {RowStatus::Success, std::nullopt, RowNote::None});
    }
    journal->end(RunEnd::Finished);
    state.PauseTiming();
    struct stat info {};
    ::stat(journal->file().c_str(), &info);
    bytes = static_cast<double>(info.st_size);
    std::filesystem::remove(journal->file());
    state.ResumeTiming();
  }
  state.counters["us_per_row"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["journal_bytes"] = bytes;
  state.counters["bytes_per_row"] = bytes / rows;
}
BENCHMARK(BM_JournalPerRow)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond);

// Duplicates among 1 000 000 listed rows (md5 and size as the service gives them; every fourth
// file a copy of another): the grouping's time, the process's peak memory with the listing, and
// what the grouping adds to the memory the listing holds.
long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_PlanDupes(benchmark::State& state) {
  Listing listing(codepage::utf8ToGbk("文档"));
  for (int i = 0; i < state.range(0); ++i) {
    ListedFile row;
    row.path = codepage::utf8ToGbk("/批量/folder_" + std::to_string(i / 1000) + "/file_" +
                                   std::to_string(i) + " 文档.txt");
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.meta.mtime = 1700000000 + static_cast<std::int64_t>(i) * 3600;
    const std::size_t content =
        i % 4 == 3 ? static_cast<std::size_t>(i - 3) : static_cast<std::size_t>(i);
    char md5[33];
    std::snprintf(md5, sizeof md5, "%032zx", content * 2654435761u);
    row.meta.md5 = md5;
    row.meta.size = static_cast<std::int64_t>(1024 + content);
    listing.append(std::move(row));
  }
  const long listed = peakRssKb();
  std::size_t groups = 0, toDelete = 0;
  for (auto _ : state) {
    const Plan plan = planDupes(listing, DupesRequest{});
    groups = plan.groups;
    toDelete = plan.order.size();
    benchmark::DoNotOptimize(groups);
  }
  state.counters["groups"] = static_cast<double>(groups);
  state.counters["to_delete"] = static_cast<double>(toDelete);
  state.counters["listing_mb"] = static_cast<double>(listed) / 1024.0;
  state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024.0;
  state.counters["grouping_mb"] = static_cast<double>(peakRssKb() - listed) / 1024.0;
}
BENCHMARK(BM_PlanDupes)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace netdisk

BENCHMARK_MAIN();
