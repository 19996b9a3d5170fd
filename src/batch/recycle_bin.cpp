/*
 * Collects the ids of every recycle-bin entry by reading pages in turn until a short page. It
 * gives nothing at all if any page fails or the last allowed page is still full.
 */
#include "batch/recycle_bin.h"

#include "session/service_call.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

constexpr int kMostPages = 100;
constexpr int kPageTries = 3;

}  // namespace

std::optional<std::unordered_set<std::uint64_t>> recycledIds(CommandContext& ctx) {
  std::unordered_set<std::uint64_t> ids;
  for (int page = 1; page <= kMostPages; ++page) {
    const ServiceRequest request{[&] {
      return recycleListUrl(ctx.hosts, page, ctx.state.sessionValues.appId,
                            ctx.state.sessionValues.bdstoken);
    }};
    const CallResult call = callService(ctx, request, {kPageTries, {}});
    if (call.end != CallEnd::Answered || call.answer.errorNumber != service_errno::kOk ||
        call.answer.malformed > 0)
      return std::nullopt;
    for (const ListedEntry& entry : call.answer.files) ids.insert(entry.fsId);
    // A page shorter than kRecyclePageSize is the last one.
    if (call.answer.files.size() < kRecyclePageSize) return ids;
  }
  return std::nullopt;
}

}  // namespace netdisk
