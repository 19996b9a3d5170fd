#pragma once

#include <string>

#include "listing/listed_file.h"
#include "search/search_command.h"
#include "session/service_call.h"
#include "text/codepage.h"
#include "web/service_answer.h"

// What a search's pages and a folder walk's pages share: how often a page is tried, the pause
// between pages at the careful pace, and how an answer's entry becomes a row.
namespace netdisk::pages {

inline constexpr int kPagePauseMs = 5000;
inline constexpr int kPageTries = 4;

inline Text gbk(const std::string& utf8) { return codepage::utf8ToGbk(utf8); }

/// A folder as the service names it: absolute, without a trailing "/" ("" and "/" the root).
inline Text folderPath(Text folder) {
  if (folder.empty() || folder.front() != '/') folder.insert(0, 1, '/');
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

inline ListedFile rowOf(ListedEntry&& entry) {
  ListedFile row;
  row.name = std::move(entry.name);
  row.path = std::move(entry.path);
  row.fsId = entry.fsId;
  row.isDir = entry.isDir;
  row.sentPath = std::move(entry.sentPath);
  row.meta = std::move(entry.meta);
  return row;
}

/// Tells the front end of a page's rows: those appended from `first`, the counts so far, and
/// the status again (`doing`, GBK). Gives how many rows the page added.
inline std::size_t tellPage(CommandContext& ctx, std::size_t first, int pagesFetched,
                            const Text& doing) {
  const std::size_t rows = ctx.state.listing.size();
  if (rows > first) ctx.progress.rowsAdded(first, rows - first);
  RunCounts counts;
  counts.done = rows;
  counts.pages = static_cast<std::size_t>(pagesFetched);
  ctx.progress.counts(counts);
  ctx.progress.status(doing);
  return rows - first;
}

/// A search that ended before any page.
inline SearchResult ended(SearchEnd end) {
  SearchResult result;
  result.end = end;
  return result;
}

/// How a search ends when a page's call ended other than with an answer.
inline SearchEnd endOf(CallEnd end) {
  switch (end) {
    case CallEnd::LoginExpired:
      return SearchEnd::LoginExpired;
    case CallEnd::Verification:
      return SearchEnd::Verification;
    case CallEnd::Stopped:
      return SearchEnd::Stopped;
    default:
      return SearchEnd::PageFailed;
  }
}

}  // namespace netdisk::pages
