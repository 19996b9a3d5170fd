/*
 * Lists the folders directly inside one folder for a chooser, page by page through the service,
 * and words how that listing ended. listSubfolders stops at a short page, a stop request, a
 * missing folder or a failed call, and returns the folders gathered up to then together with the
 * end. folderLevelText words the ends that a chooser meets and hands any other end to
 * searchEndText.
 */
#include "search/folder_level.h"

#include "listing/row_texts.h"
#include "search/page_calls.h"
#include "web/endpoints.h"
#include "web/service_errno.h"

namespace netdisk {

FolderLevel listSubfolders(CommandContext& ctx, const Text& folder) {
  FolderLevel level;
  AppState& state = ctx.state;
  if (state.session != Session::Active) {
    level.end = SearchEnd::NotLoggedIn;
    return level;
  }
  const Text root = pages::folderPath(folder);
  const Text doing = pages::gbk("列出文件夹……");
  for (int page = 1;; ++page) {
    if (ctx.pacer.stopRequested()) {
      level.end = SearchEnd::Stopped;
      return level;
    }
    const ServiceRequest request{[&] {
      return listUrl(ctx.hosts, root, page, state.sessionValues.appId,
                     state.sessionValues.bdstoken);
    }};
    CallResult call = callService(ctx, request, {pages::kPageTries, doing});
    // The not-found refusal is tested before the general failure, so a missing folder gets
    // NoFolder and not PageFailed.
    if (call.end == CallEnd::Answered && call.answer.errorNumber == service_errno::kNotFound) {
      level.end = SearchEnd::NoFolder;
      return level;
    }
    if (call.end != CallEnd::Answered || call.answer.errorNumber != 0) {
      level.end = pages::endOf(call.end);
      // An error number exists only when the service answered; other ends keep 0, so the text adds
      // no reason.
      level.errorNumber = call.end == CallEnd::Answered ? call.answer.errorNumber : 0;
      return level;
    }
    // A folder whose name GBK cannot hold could not be sent as a path: it is not offered.
    for (ListedEntry& entry : call.answer.files)
      if (entry.isDir && entry.sentPath.empty()) level.folders.push_back(std::move(entry.path));
    // Unreadable entries count toward the page size, so a full page that holds some still leads on
    // to the next page.
    if (call.answer.files.size() + call.answer.malformed < kListPageSize) return level;
  }
}

Text folderLevelText(const FolderLevel& level, const Text& folder) {
  using pages::gbk;
  switch (level.end) {
    case SearchEnd::Done:
      return {};
    case SearchEnd::NoFolder:
      return gbk("文件夹“") + folder + gbk("”不存在");
    case SearchEnd::NotLoggedIn:
      return gbk("请先登录，再选择文件夹");
    case SearchEnd::Stopped:
      return gbk("已停止列出文件夹");
    case SearchEnd::PageFailed:
      return gbk("文件夹“") + folder + gbk("”未能列出") +
             (level.errorNumber != 0 ? gbk("（") + errnoReason(level.errorNumber) + gbk("）")
                                     : Text());
    default: {
      // Only end is set, so the search text is built for zero rows and no folder.
      SearchResult result;
      result.end = level.end;
      return searchEndText(result, 0);
    }
  }
}

}  // namespace netdisk
