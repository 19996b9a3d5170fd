// The page's server side of a keystroke over 100 000 listed rows, as /api/preview makes it: the
// first look at the rows in view (answered at once), and the whole plan (made on the planner's
// thread, then shown); and the window of rows the page then fetches.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench_listing.h"
#include "page/page_requests.h"
#include "page/page_view.h"
#include "plan/plan.h"
#include "text/codepage.h"

namespace netdisk::page {
namespace {

// One keystroke in 替换编辑框: the request read from the page's JSON.
RenameRequest keystroke(int key, const char* function = "replace") {
  const nlohmann::json body = {
      {"function", function},
      {"keyword", "文档"},
      {"replacement", "报告" + std::to_string(key % 10)},
      {"rules", nlohmann::json::parse(R"([{"rule":"affix","prefix":"${start=1,padding=6} "}])")}};
  return std::get<BatchAsked>(readBatch(body)).rename;
}

// What the page shows at once: the 60 rows in view under their new names.
void BM_PageQuickRows(benchmark::State& state) {
  PageView view;
  view.setSearch(listingOf(100000));
  int key = 0;
  const char* function = state.range(0) == 0 ? "replace" : "rules";
  std::size_t bytes = 0;
  for (auto _ : state) {
    const RenameRequest asked = keystroke(key++, function);
    bytes = view.quickRows(
                    [&](const Listing& listing, std::vector<std::size_t> order,
                        const std::vector<std::size_t>& rows) {
                      RenameRequest request = asked;
                      request.counterOrder = std::move(order);
                      return planRenameRows(listing, request, rows);
                    },
                    50000, 60)
                .dump()
                .size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(function);
}
BENCHMARK(BM_PageQuickRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole plan that follows: every row's name and checks, in the order shown.
void BM_PageWholePlan(benchmark::State& state) {
  PageView view;
  view.setSearch(listingOf(100000));
  std::size_t toSend = 0;
  int key = 0;
  for (auto _ : state) {
    const ViewSnapshot basis = view.snapshot();
    RenameRequest request = keystroke(key++);
    request.counterOrder = basis.order;
    auto plan = std::make_shared<const Plan>(planRename(*basis.listing, request));
    toSend = plan->order.size();
    view.setPlan(basis.listing, std::move(plan));
  }
  state.counters["rows_to_send"] = static_cast<double>(toSend);
}
BENCHMARK(BM_PageWholePlan)->Unit(benchmark::kMillisecond);

// The rows the page shows after it: a window of 60 as JSON.
void BM_PageRowsWindow(benchmark::State& state) {
  PageView view;
  view.setSearch(listingOf(100000));
  const ViewSnapshot basis = view.snapshot();
  view.setPlan(basis.listing,
               std::make_shared<const Plan>(planRename(*basis.listing, keystroke(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = view.rows(50000, 60).dump().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageRowsWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace netdisk::page

BENCHMARK_MAIN();
