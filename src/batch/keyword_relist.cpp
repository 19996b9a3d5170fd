#include "batch/keyword_relist.h"

#include <optional>
#include <unordered_map>

#include "batch/task_answer.h"
#include "search/search_page.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

constexpr size_t kPageSize = 100;  // results of one search page

// Fetches one page of the keyword's search until an answer is complete; none when every
// attempt failed or a stop came. Every request but the run's first is preceded by a pause.
std::optional<std::vector<FoundFile>> fetchPage(CommandContext& ctx, const Text& encodedKey,
                                                int page, const BatchSettings& settings,
                                                bool& firstRequest) {
  RegexMatcher matcher;
  for (int attempt = 0; attempt < settings.lookupAttempts; ++attempt) {
    if (ctx.shell.stopRequested()) return std::nullopt;
    if (!firstRequest) ctx.shell.pause(settings.relistPauseMs);
    firstRequest = false;
    const std::string body =
        ctx.http.get(searchUrl(ctx.hosts, page, encodedKey, ctx.state.appId, ctx.state.bdstoken));
    if (isCompleteAnswer(body)) return readSearchPage(matcher, body);
  }
  return std::nullopt;
}

}  // namespace

std::vector<Presence> relistKeyword(CommandContext& ctx, std::string_view keyword,
                                    const std::vector<Text>& paths, const BatchSettings& settings) {
  std::unordered_map<std::string_view, bool> seen;
  for (const Text& path : paths) seen.emplace(path, false);
  bool complete = false;
  if (!keyword.empty()) {
    const Text encodedKey = encodeSearchKey(keyword);
    const int lastPage = static_cast<int>(paths.size() / kPageSize) + 1;
    bool firstRequest = true;
    for (int page = 1; page <= lastPage; ++page) {
      const auto files = fetchPage(ctx, encodedKey, page, settings, firstRequest);
      if (!files) break;
      for (const FoundFile& file : *files) {
        if (auto it = seen.find(file.path); it != seen.end()) it->second = true;
      }
      if (files->size() < kPageSize) {
        complete = true;
        break;
      }
    }
  }
  std::vector<Presence> presence;
  presence.reserve(paths.size());
  for (const Text& path : paths) {
    presence.push_back(seen.at(path) ? Presence::Present
                       : complete    ? Presence::Gone
                                     : Presence::Unknown);
  }
  return presence;
}

}  // namespace netdisk
