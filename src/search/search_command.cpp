/*
 * Runs a search, either by keyword over the service's search pages or by walking a folder, and
 * words how it ended. searchCommand picks searchPages when no folder is given and walkFolder
 * otherwise, then marks the listing incomplete for each end that left rows unlisted. searchPages
 * replaces the listing and fetches pages until nothing more follows, a page adds no row, a limit
 * is reached or a call fails. searchEndText appends counts of unreadable entries and vanished
 * folders to endText's sentence.
 */
#include "search/search_command.h"

#include <string>

#include "listing/row_texts.h"
#include "search/page_calls.h"
#include "session/login_command.h"
#include "session/service_call.h"
#include "text/codepage.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

constexpr int kRestartPauseMs = 1000;

using pages::endOf;
using pages::gbk;
using pages::kPagePauseMs;
using pages::kPageTries;
using pages::rowOf;

}  // namespace

namespace {

SearchResult searchPages(CommandContext& ctx, const SearchRequest& request) {
  AppState& state = ctx.state;
  SearchResult result;
  // The search goes on once the login has succeeded.
  if (!ensureSession(ctx)) return pages::ended(SearchEnd::NotLoggedIn);
  if (request.keyword.empty()) return pages::ended(SearchEnd::NoKeyword);
  // A search over listed rows clears them and begins after a second, as a new run.
  const bool restart = !state.listing.empty();
  state.listing = Listing(request.keyword);
  ctx.progress.listingCleared();
  // At the careful pace a new search waits a second, and pages are 5 s apart; at the
  // service's, the allowance of requests spaces them.
  const bool careful = state.paceMode == PaceMode::Careful;
  if (restart && careful && !ctx.pacer.pause(kRestartPauseMs))
    return pages::ended(SearchEnd::Stopped);

  const Text encodedKey = encodeSearchKey(request.keyword);
  const Text searching = gbk("搜索中……");
  ctx.progress.status(searching);
  // A request for 3 pages gives lastPage 3; 0 or fewer gives kMostSearchPages.
  const int lastPage =
      request.pages > 0 ? std::min(request.pages, kMostSearchPages) : kMostSearchPages;
  for (int page = 1;; ++page) {
    if (ctx.pacer.stopRequested()) {
      result.end = SearchEnd::Stopped;
      return result;
    }
    // The request holds a function that builds the URL from the session values and the current
    // page when it is called.
    const ServiceRequest pageRequest{[&] {
      return searchUrl(ctx.hosts, page, encodedKey, state.sessionValues.appId,
                       state.sessionValues.bdstoken);
    }};
    const CallResult call = callService(ctx, pageRequest, {kPageTries, searching});
    if (call.end != CallEnd::Answered || call.answer.errorNumber != 0) {
      result.end = endOf(call.end);
      result.errorNumber = call.end == CallEnd::Answered ? call.answer.errorNumber : 0;
      return result;
    }
    ++result.pagesFetched;
    ServiceAnswer answer = std::move(call.answer);
    const std::size_t first = state.listing.size();
    const std::size_t listed = answer.files.size();
    result.malformed += answer.malformed;
    for (ListedEntry& entry : answer.files) {
      // Entries past the row limit are dropped, but the page still counts; the limit test below
      // then ends the search with PageLimit.
      if (state.listing.size() >= kMostSearchRows) break;
      const bool exact = entry.exact;
      state.listing.append(rowOf(std::move(entry)), exact);
    }
    const std::size_t added = pages::tellPage(ctx, first, result.pagesFetched, searching);

    // The service says whether more follow; without that, a short page is the last.
    const bool more = answer.hasMore ? *answer.hasMore != 0 : listed >= kSearchPageSize;
    // A page that added no rows ends the search as Done even when the service claims more.
    if (!more || added == 0) return result;
    // This is tested before lastPage, so PageLimit wins when both hold.
    if (page >= kMostSearchPages || state.listing.size() >= kMostSearchRows) {
      result.end = SearchEnd::PageLimit;
      return result;
    }
    if (page >= lastPage) {
      result.end = SearchEnd::PagesLeft;
      return result;
    }
    // The pause comes only between pages, and a stop during it ends the search as Stopped.
    if (careful && !ctx.pacer.pause(kPagePauseMs)) {
      result.end = SearchEnd::Stopped;
      return result;
    }
  }
}

namespace {

Text endText(const SearchResult& result, std::size_t rows) {
  const std::string found = "共 " + groupedNumber(rows) + " 个";
  switch (result.end) {
    case SearchEnd::Done:
      return gbk("查找完毕！" + found);
    case SearchEnd::PagesLeft:
      return gbk("查找完毕！还有更多结果，未全部列出");
    case SearchEnd::PageLimit:
      return gbk("已达到查找上限（" + groupedNumber(kMostSearchPages) + " 页或 " +
                 groupedNumber(kMostSearchRows) + " 个），查找结束：" + found);
    case SearchEnd::Stopped:
      return gbk("查找已停止！" + found);
    case SearchEnd::PageFailed:
      if (!result.failedFolder.empty())
        return gbk("文件夹“") + result.failedFolder + gbk("”有一页未能取得，已列出的结果保留");
      // pagesFetched + 1 is the page that failed, so after 2 pages it names page 3; a folder walk
      // names its folder instead.
      return gbk("第 " + std::to_string(result.pagesFetched + 1) + " 页未能取得" +
                 (result.errorNumber != 0
                      ? "（" + codepage::gbkToUtf8(errnoReason(result.errorNumber)) + "）"
                      : "") +
                 "，已列出的结果保留");
    case SearchEnd::LoginExpired:
      return gbk("登录已失效，请重新登录");
    case SearchEnd::Verification:
      return gbk("需要安全验证，请在打开的页面中完成后重试");
    case SearchEnd::NotLoggedIn:
      return gbk("未登录");
    case SearchEnd::NoKeyword:
      return gbk("请填写查找内容");
    case SearchEnd::NoFolder:
      return gbk("文件夹“") + result.failedFolder + gbk("”不存在");
  }
  return {};
}

}  // namespace

}  // namespace

SearchResult searchCommand(CommandContext& ctx, const SearchRequest& request) {
  const SearchResult result =
      request.folder.empty() ? searchPages(ctx, request) : walkFolder(ctx, request);
  // A listing the search did not finish says so to whatever acts on it.
  switch (result.end) {
    case SearchEnd::PagesLeft:
    case SearchEnd::PageLimit:
    case SearchEnd::Stopped:
    case SearchEnd::PageFailed:
    case SearchEnd::LoginExpired:
    case SearchEnd::Verification:
      // Done, NoFolder, NotLoggedIn and NoKeyword leave the listing unmarked.
      ctx.state.listing.markIncomplete();
      break;
    default:
      break;
  }
  return result;
}

Text searchEndText(const SearchResult& result, std::size_t rows) {
  Text text = endText(result, rows);
  if (result.malformed > 0)
    text += gbk("（" + groupedNumber(result.malformed) + " 个条目无法读取，已略过）");
  if (result.foldersGone > 0)
    text += gbk("（" + groupedNumber(result.foldersGone) +
                " 个文件夹在列出时已不存在，其中的文件未列出）");
  return text;
}

}  // namespace netdisk
