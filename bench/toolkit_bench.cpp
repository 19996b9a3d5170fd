// Speed of the toolkit on the search's hot path: decoding answers and taking a results page
// apart.
#include <benchmark/benchmark.h>

#include <string>

#include "search/search_page.h"
#include "search_answer.h"
#include "text/codepage.h"
#include "text/regex_matcher.h"
#include "text/text.h"
#include "text/unicode_escape.h"
#include "web/utf8_decoding.h"

namespace netdisk::bench {
namespace {

constexpr const char* kSearchPattern = R"re(path":"(.+?)","server_filename":"(.+?)")re";

void BM_DecodeUtf8MixedJson(benchmark::State& state) {
  const std::string json = makeMixedUtf8Json(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(decodeUtf8(json));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_DecodeUtf8MixedJson)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_DecodeUtf8SearchPage(benchmark::State& state) {
  const SearchAnswer answer = makeSearchAnswer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(decodeUtf8(answer.json));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.json.size()));
  state.counters["answer_bytes"] = static_cast<double>(answer.json.size());
}
BENCHMARK(BM_DecodeUtf8SearchPage)->Arg(100)->Unit(benchmark::kMicrosecond);

// The matcher works on UTF-16: the decoded page widened, as every execute does.
void BM_GbkToUtf16SearchPage(benchmark::State& state) {
  const Text decoded = decodeUtf8(makeSearchAnswer(static_cast<int>(state.range(0))).json);
  for (auto _ : state) benchmark::DoNotOptimize(codepage::gbkToUtf16(decoded));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(decoded.size()));
}
BENCHMARK(BM_GbkToUtf16SearchPage)->Arg(100)->Unit(benchmark::kMicrosecond);

// One page of the search as the first stage read it: decode the answer, run the pattern, decode
// every path and name with the toolkit; one matcher serves every page of a run. Kept to compare
// with the page read as JSON below.
void BM_SearchPagePipeline(benchmark::State& state) {
  const SearchAnswer answer = makeSearchAnswer(static_cast<int>(state.range(0)));
  std::vector<Text> names;
  std::vector<Text> paths;
  RegexMatcher matcher;
  for (auto _ : state) {
    names.clear();
    paths.clear();
    const Text decoded = decodeUtf8(answer.json);
    matcher.execute(kSearchPattern, decoded);
    const int count = matcher.matchCount();
    for (int i = 1; i <= count; ++i) {
      paths.push_back(scriptUnescape(
          replacePairs(matcher.subMatchText(i, 1), {{"\\\\\\", "\\/\\"}, {"\\\\", "\\/"}})));
      names.push_back(decodeUnicodeEscapes(matcher.subMatchText(i, 2)));
    }
    benchmark::DoNotOptimize(names.data());
    benchmark::DoNotOptimize(paths.data());
  }
  if (names != answer.names || paths != answer.paths) {
    state.SkipWithError("the pipeline did not give the expected names and paths");
    return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.json.size()));
  state.counters["answer_bytes"] = static_cast<double>(answer.json.size());
  state.counters["files"] = static_cast<double>(names.size());
}
BENCHMARK(BM_SearchPagePipeline)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same page as the search command reads it: parsed as JSON, every path and name converted
// to GBK.
void BM_ReadSearchPage(benchmark::State& state) {
  const SearchAnswer answer = makeSearchAnswer(static_cast<int>(state.range(0)));
  std::vector<ListedEntry> files;
  for (auto _ : state) {
    files = readSearchPage(answer.json);
    benchmark::DoNotOptimize(files.data());
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].name != answer.names[i] || files[i].path != answer.paths[i]) {
      state.SkipWithError("the page did not give the expected names and paths");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.json.size()));
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ReadSearchPage)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The stages of one page on their own, to see where the pipeline's time goes.
void BM_SearchPageStage(benchmark::State& state) {
  const SearchAnswer answer = makeSearchAnswer(100);
  const Text decoded = decodeUtf8(answer.json);
  RegexMatcher matcher;
  matcher.execute(kSearchPattern, decoded);
  std::vector<Text> rawPaths;
  std::vector<Text> rawNames;
  for (int i = 1; i <= matcher.matchCount(); ++i) {
    rawPaths.push_back(matcher.subMatchText(i, 1));
    rawNames.push_back(matcher.subMatchText(i, 2));
  }
  const int stage = static_cast<int>(state.range(0));
  for (auto _ : state) {
    switch (stage) {
      case 0:  // the pattern over the decoded answer
        benchmark::DoNotOptimize(matcher.execute(kSearchPattern, decoded));
        break;
      case 1:  // reading both groups of every match
        for (int i = 1; i <= matcher.matchCount(); ++i) {
          benchmark::DoNotOptimize(matcher.subMatchText(i, 1));
          benchmark::DoNotOptimize(matcher.subMatchText(i, 2));
        }
        break;
      case 2:  // the slash pairs of every path
        for (const Text& path : rawPaths)
          benchmark::DoNotOptimize(replacePairs(path, {{"\\\\\\", "\\/\\"}, {"\\\\", "\\/"}}));
        break;
      case 3:  // the script unescape of every path (after the pairs)
        for (const Text& path : rawPaths)
          benchmark::DoNotOptimize(
              scriptUnescape(replacePairs(path, {{"\\\\\\", "\\/\\"}, {"\\\\", "\\/"}})));
        break;
      default:  // the escapes of every name
        for (const Text& name : rawNames) benchmark::DoNotOptimize(decodeUnicodeEscapes(name));
        break;
    }
  }
  const char* const labels[] = {"execute", "subMatchText", "replacePairs",
                                "replacePairs+scriptUnescape", "decodeUnicodeEscapes"};
  state.SetLabel(labels[stage]);
}
BENCHMARK(BM_SearchPageStage)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace netdisk::bench

BENCHMARK_MAIN();
