#include "batch/account_lookup.h"

#include <algorithm>

#include "web/percent_encoding.h"
#include "web/service_answer.h"

namespace netdisk {
namespace {

constexpr int kFirstPauseMs = 1000;
constexpr int kLongestPauseMs = 30000;

std::string_view lastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Text parentOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? Text() : Text(path.substr(0, slash));
}

// One look at both paths of a rename.
Renamed lookOnce(CommandContext& ctx, const PendingRename& rename) {
  const Text newPath = parentOf(rename.path) + "/" + rename.newName;
  const Presence atNew = lookUpPath(ctx, newPath);
  const Presence atOld = lookUpPath(ctx, rename.path);
  if (atNew == Presence::Present && atOld == Presence::Gone) return Renamed::Yes;
  if (atOld == Presence::Present && atNew != Presence::Unknown) return Renamed::No;
  return Renamed::Unknown;
}

}  // namespace

Presence lookUpPath(CommandContext& ctx, std::string_view path) {
  const std::string_view name = lastSegment(path);
  if (name.empty()) return Presence::Gone;
  const HttpAnswer http = ctx.http.get(
      searchUrl(ctx.hosts, 1, encodeSearchKey(name), ctx.state.appId, ctx.state.bdstoken));
  if (!http.answered()) return Presence::Unknown;
  const ServiceAnswer answer = readServiceAnswer(http.body);
  if (answer.parsed && answer.errorNumber == -6) ctx.state.sessionExpired = true;
  if (!answer.parsed || answer.errorNumber != 0) return Presence::Unknown;
  for (const ListedEntry& file : answer.files)
    if (file.path == path) return Presence::Present;
  return answer.files.size() >= kSearchPageSize ? Presence::Unknown : Presence::Gone;
}

std::vector<Renamed> settleRenames(CommandContext& ctx, const std::vector<PendingRename>& renames,
                                   const PollPolicy& policy) {
  std::vector<Renamed> settled(renames.size(), Renamed::Unknown);
  std::vector<bool> done(renames.size(), false);
  const auto start = std::chrono::steady_clock::now();
  int pauseMs = kFirstPauseMs;
  for (int round = 1;; ++round) {
    for (size_t i = 0; i < renames.size(); ++i) {
      // Nothing is learnt once the login has expired or the user stopped.
      if (done[i] || ctx.pacer.stopRequested() || ctx.state.sessionExpired) continue;
      // A file seen under its old name may still be renamed by a task that runs late: only a
      // rename seen done is final before the time is up, and at the end only the last look
      // counts.
      settled[i] = lookOnce(ctx, renames[i]);
      if (settled[i] == Renamed::Yes) done[i] = true;
    }
    if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) break;
    if (ctx.state.sessionExpired || boundReached(ctx, policy, start, round) ||
        !ctx.pacer.pause(pauseMs))
      break;
    pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
  }
  return settled;
}

}  // namespace netdisk
