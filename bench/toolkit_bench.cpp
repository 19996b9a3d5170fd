// Speed of the toolkit on the search's hot path: decoding answers and taking a results page
// apart.
#include <benchmark/benchmark.h>

#include <string>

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

// One page of the search: decode the answer, run the pattern, decode every path and name. As in
// the search command, one matcher serves every page of a run.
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

}  // namespace
}  // namespace netdisk::bench

BENCHMARK_MAIN();
