#include "batch/account_lookup.h"

#include "batch/task_answer.h"
#include "search/search_page.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

constexpr size_t kPageSize = 100;  // results of one search page

std::string_view lastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Text parentOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? Text() : Text(path.substr(0, slash));
}

// Searches for a name and tells whether `path` is among the results; none when the answer is
// incomplete or a full page leaves the question open.
std::optional<bool> searchFor(CommandContext& ctx, std::string_view name, std::string_view path) {
  if (name.empty()) return false;
  const std::string body = ctx.http.get(
      searchUrl(ctx.hosts, 1, encodeSearchKey(name), ctx.state.appId, ctx.state.bdstoken));
  if (!isCompleteAnswer(body)) return std::nullopt;
  RegexMatcher matcher;
  const std::vector<FoundFile> files = readSearchPage(matcher, body);
  for (const FoundFile& file : files) {
    if (file.path == path) return true;
  }
  if (files.size() >= kPageSize) return std::nullopt;
  return false;
}

// Runs `check` until it gives an answer, at most `settings.lookupAttempts` times; after a stop
// (which cuts every pause short) it is not run again.
template <typename Check>
std::optional<bool> withAttempts(CommandContext& ctx, const BatchSettings& settings, Check check) {
  for (int attempt = 0; attempt < settings.lookupAttempts; ++attempt) {
    if (attempt > 0) {
      if (ctx.shell.stopRequested()) break;
      ctx.shell.pause(settings.lookupPauseMs);
    }
    if (const std::optional<bool> answer = check()) return answer;
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> fileExists(CommandContext& ctx, std::string_view path) {
  return searchFor(ctx, lastSegment(path), path);
}

std::optional<bool> wasRenamed(CommandContext& ctx, std::string_view path, std::string_view newName,
                               const BatchSettings& settings) {
  const Text newPath = parentOf(path) + "/" + Text(newName);
  return withAttempts(ctx, settings, [&]() -> std::optional<bool> {
    const std::optional<bool> atNewPath = fileExists(ctx, newPath);
    if (!atNewPath) return std::nullopt;
    if (!*atNewPath) return false;
    if (newPath == path) return true;
    const std::optional<bool> atOldPath = fileExists(ctx, path);
    if (!atOldPath) return std::nullopt;
    return !*atOldPath;
  });
}

}  // namespace netdisk
