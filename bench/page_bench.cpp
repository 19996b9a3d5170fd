// The page's server side of a keystroke: the preview's plan over 100 000 listed rows (through
// PageApp's request reading and the view, as /api/preview does it), and the window of rows the
// page then fetches.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "page/page_requests.h"
#include "page/page_view.h"
#include "plan/plan.h"
#include "text/codepage.h"

namespace netdisk::page {
namespace {

Listing listingOf(int rows) {
  Listing listing(codepage::utf8ToGbk("文档"));
  for (int i = 0; i < rows; ++i) {
    ListedFile row;
    row.path = codepage::utf8ToGbk("/批量/folder_" + std::to_string(i / 1000) + "/file_" +
                                   std::to_string(i) + " 文档.txt");
    row.name = row.path.substr(row.path.rfind('/') + 1);
    listing.append(std::move(row));
  }
  return listing;
}

// One keystroke in 替换编辑框: the request read from the page's JSON, the plan made over every
// row in the order shown.
void BM_PagePreview(benchmark::State& state) {
  PageView view;
  view.setSearch(listingOf(static_cast<int>(state.range(0))));
  std::size_t toSend = 0;
  int key = 0;
  for (auto _ : state) {
    const nlohmann::json body = {{"function", "replace"},
                                 {"keyword", "文档"},
                                 {"replacement", "报告" + std::to_string(key++ % 10)}};
    const auto asked = std::get<BatchAsked>(readBatch(body));
    const auto plan = view.preview([&](const Listing& listing, std::vector<std::size_t> order) {
      RenameRequest request = asked.rename;
      request.counterOrder = std::move(order);
      return planRename(listing, request);
    });
    toSend = plan->order.size();
    benchmark::DoNotOptimize(toSend);
  }
  state.counters["rows_to_send"] = static_cast<double>(toSend);
}
BENCHMARK(BM_PagePreview)->Arg(100000)->Unit(benchmark::kMillisecond);

// The rows the page shows after it: a window of 60 as JSON.
void BM_PageRowsWindow(benchmark::State& state) {
  PageView view;
  view.setSearch(listingOf(100000));
  view.preview([](const Listing& listing, std::vector<std::size_t>) {
    return planRename(listing,
                      replaceRequest(codepage::utf8ToGbk("文档"), codepage::utf8ToGbk("报告")));
  });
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
