/*
 * Runs a keyword search again page by page and reports, for each given path, whether it showed up.
 * A path seen on any page is Present. A path not seen is Gone only when a page says nothing more
 * follows; otherwise it is Unknown. A stop during the pause between pages, a call that gets no
 * answer, or an answer with an error ends the scan early, and unseen paths are then Unknown.
 */
#include "batch/keyword_relist.h"

#include <optional>
#include <unordered_map>

#include "session/service_call.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

constexpr int kPagePauseMs = 5000;
constexpr int kPageTries = 4;

}  // namespace

std::vector<Presence> relistKeyword(CommandContext& ctx, std::string_view keyword,
                                    const std::vector<Text>& paths, std::size_t listed) {
  // Keys are views into `paths`, so `paths` must outlive the map. Duplicate paths share one entry
  // and get the same presence.
  std::unordered_map<std::string_view, bool> seen;
  for (const Text& path : paths) seen.emplace(path, false);
  bool complete = false;
  if (!keyword.empty()) {
    const Text encodedKey = encodeSearchKey(keyword);
    // This bounds the pages, with the last one allowed to be partial: for example, listed 250 with
    // pages of 100 gives 250/100 + 1 = 3 pages.
    const int lastPage = static_cast<int>(listed / kSearchPageSize) + 1;
    for (int page = 1; page <= lastPage; ++page) {
      // A false pause means a stop came. `complete` stays false, so unseen paths are reported
      // Unknown, not Gone.
      if (page > 1 && !ctx.pacer.pause(kPagePauseMs)) break;
      const ServiceRequest request{[&] {
        return searchUrl(ctx.hosts, page, encodedKey, ctx.state.appId, ctx.state.bdstoken);
      }};
      const CallResult call = callService(ctx, request, {kPageTries, {}});
      if (call.end != CallEnd::Answered || call.answer.errorNumber != 0) break;
      for (const ListedEntry& file : call.answer.files) {
        if (auto it = seen.find(file.path); it != seen.end()) it->second = true;
      }
      // The service's has-more flag wins when present. Without it, a full page is taken to mean
      // more may follow.
      const bool more = call.answer.hasMore ? *call.answer.hasMore != 0
                                            : call.answer.files.size() >= kSearchPageSize;
      if (!more) {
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
