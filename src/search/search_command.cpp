#include "search/search_command.h"

#include <string>

#include "search/search_page.h"
#include "session/login_command.h"
#include "text/codepage.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

constexpr int kRestartPauseMs = 1000;
constexpr int kPagePauseMs = 5000;
constexpr int kPageSize = 100;

struct SearchTexts {
  Text fillInPages = codepage::utf8ToGbk("请填写页数");
  Text hint = codepage::utf8ToGbk("提示");
  Text searching = codepage::utf8ToGbk("搜索中。。。");
  Text finished = codepage::utf8ToGbk("查找完毕！");
  Text stopped = codepage::utf8ToGbk("查找已停止！");
  Text waiting = codepage::utf8ToGbk("等待");
};

const SearchTexts& texts() {
  static const SearchTexts instance;
  return instance;
}

enum class RunEnd { Done, Restart };

// Appends one row and one element of foundNames/foundPaths per file, and notes the keyword the
// found paths came from (a delete re-lists it to learn which files are left).
void listFiles(CommandContext& ctx, const std::vector<FoundFile>& files, const Text& keyword) {
  if (files.empty()) return;
  if (ctx.state.foundPaths.empty()) {
    ctx.state.foundKeyword = keyword;
  } else if (ctx.state.foundKeyword != keyword) {
    ctx.state.foundKeyword.clear();
  }
  for (const FoundFile& file : files) {
    const int row = ctx.view.appendRow();
    ctx.view.setCell(row, kNameColumn, file.name);
    ctx.view.setCell(row, kPathColumn, file.path);
    ctx.view.setCell(row, kStatusColumn, texts().waiting);
    ctx.state.foundNames.push_back(file.name);
    ctx.state.foundPaths.push_back(file.path);
  }
}

// Fetches pages 1, 2, ... until the pages box's count is reached, a page is not full, or (with
// no positive count) a page brings nothing; a stop ends it between pages.
void pageLoop(CommandContext& ctx, RegexMatcher& matcher) {
  bool stopped = false;
  for (int page = 1;; ++page) {
    const int pages = pageCountOf(ctx.view.text(Field::Pages));
    if (page == pages) break;
    if (ctx.view.rowCount() % kPageSize != 0) break;
    if (ctx.shell.stopRequested()) {
      stopped = true;
      break;
    }
    const Text keyword = ctx.view.text(Field::Keyword);
    const std::string url =
        searchUrl(ctx.hosts, page, encodeSearchKey(keyword), ctx.state.appId, ctx.state.bdstoken);
    const std::vector<FoundFile> files = readSearchPage(matcher, ctx.http.get(url));
    listFiles(ctx, files, keyword);
    ctx.view.setText(Field::Status, texts().searching);
    ctx.view.setText(Field::ResultCount, std::to_string(ctx.view.rowCount()));
    // Without a positive page count only a short page would end the run; an empty page (a
    // failed request, or an account whose matches fill whole pages) ends it too.
    if (pages <= 0 && files.empty()) break;
    ctx.shell.pause(kPagePauseMs);
  }
  ctx.view.setText(Field::Status, stopped ? texts().stopped : texts().finished);
}

RunEnd runOnce(CommandContext& ctx) {
  RegexMatcher matcher;  // one per run, released on every way out of it
  if (ctx.state.loggedIn == 0) {
    ctx.shell.openLoginWindow(ctx.state);
    if (ctx.state.loggedIn == 1) bootstrapSession(ctx, BootstrapForm::Short);
    return RunEnd::Done;
  }
  if (ctx.view.rowCount() > 0) {
    ctx.state.newNames.clear();
    ctx.state.foundNames.clear();
    ctx.state.foundPaths.clear();
    ctx.state.foundKeyword.clear();
    ctx.view.deleteAllRows();
    ctx.shell.pause(kRestartPauseMs);
    return RunEnd::Restart;
  }
  if (ctx.view.text(Field::Pages).empty()) {
    ctx.shell.messageBox(texts().fillInPages, texts().hint, kInformationBox, /*owned=*/true);
    return RunEnd::Done;
  }
  pageLoop(ctx, matcher);
  return RunEnd::Done;
}

}  // namespace

void searchCommand(CommandContext& ctx) {
  // A click on a listed result clears it and runs the search again as a new run.
  while (runOnce(ctx) == RunEnd::Restart) {
  }
}

}  // namespace netdisk
