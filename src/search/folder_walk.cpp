#include <deque>
#include <utility>

#include "search/page_calls.h"
#include "search/search_command.h"
#include "session/login_command.h"
#include "text/text.h"
#include "web/endpoints.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

using pages::gbk;

// Whether the entry is one of `folder`'s own (an entry elsewhere would be an answer gone wrong).
bool isInside(const ListedEntry& entry, std::string_view folder) {
  const std::size_t slash = entry.path.rfind('/');
  if (slash == Text::npos) return false;
  const std::string_view parent = std::string_view(entry.path).substr(0, slash);
  return parent == folder || (folder == "/" && slash == 0);
}

}  // namespace

SearchResult walkFolder(CommandContext& ctx, const SearchRequest& request) {
  AppState& state = ctx.state;
  SearchResult result;
  if (!ensureSession(ctx)) return pages::ended(SearchEnd::NotLoggedIn);
  const Text root = pages::folderPath(request.folder);
  state.listing = Listing(request.keyword);
  ctx.progress.listingCleared();
  const bool careful = state.paceMode == PaceMode::Careful;
  const Text listing = gbk("列出文件夹……");
  ctx.progress.status(listing);
  // Breadth-first: each folder with its level (the root's entries are level 1). A folder whose
  // name GBK cannot hold is listed by the path the service sent (its rows' GBK paths hold the
  // same stand-ins, so they are still known as its own).
  struct Queued {
    Text folder;
    std::string sentPath;  // UTF-8, when GBK cannot hold the name
    int level;
  };
  std::deque<Queued> folders{{root, {}, 1}};
  for (bool first = true; !folders.empty(); folders.pop_front()) {
    const Text& folder = folders.front().folder;
    const std::string& sentPath = folders.front().sentPath;
    const int level = folders.front().level;
    for (int page = 1;; ++page) {
      if ((!first && careful && !ctx.pacer.pause(pages::kPagePauseMs)) ||
          ctx.pacer.stopRequested()) {
        result.end = SearchEnd::Stopped;
        return result;
      }
      first = false;
      const ServiceRequest pageRequest{[&] {
        return sentPath.empty() ? listUrl(ctx.hosts, folder, page, state.sessionValues.appId,
                                          state.sessionValues.bdstoken)
                                : listUrl(ctx.hosts, sentPath, page, state.sessionValues.appId,
                                          state.sessionValues.bdstoken, /*folderInUtf8=*/true);
      }};
      const CallResult call = callService(ctx, pageRequest, {pages::kPageTries, listing});
      if (call.end == CallEnd::Answered && call.answer.errorNumber == service_errno::kNotFound) {
        // The folder asked for does not exist; one of its folders gone meanwhile is counted.
        if (folder == root) {
          result.end = SearchEnd::NoFolder;
          result.failedFolder = root;
          return result;
        }
        ++result.foldersGone;
        break;
      }
      if (call.end != CallEnd::Answered || call.answer.errorNumber != 0) {
        result.end = pages::endOf(call.end);
        result.errorNumber = call.end == CallEnd::Answered ? call.answer.errorNumber : 0;
        result.failedFolder = folder;
        return result;
      }
      ++result.pagesFetched;
      ServiceAnswer answer = std::move(call.answer);
      result.malformed += answer.malformed;
      const std::size_t firstRow = state.listing.size();
      for (ListedEntry& entry : answer.files) {
        if (!isInside(entry, folder)) continue;
        if (entry.isDir && (request.depth == 0 || level < request.depth))
          folders.push_back({entry.path, entry.sentPath, level + 1});
        // The keyword keeps the names that hold it, as the search finds them.
        if (!request.keyword.empty() &&
            findText(entry.name, request.keyword, std::nullopt, true) < 1)
          continue;
        if (state.listing.size() >= kMostSearchRows) {
          result.end = SearchEnd::PageLimit;
          return result;
        }
        const bool exact = entry.exact;
        state.listing.append(pages::rowOf(std::move(entry)), exact);
      }
      pages::tellPage(ctx, firstRow, result.pagesFetched, listing);
      if (answer.files.size() + answer.malformed < kListPageSize) break;
    }
  }
  return result;
}

}  // namespace netdisk
