#pragma once

#include "session/command_context.h"

namespace netdisk {

/// What the search button asks for, captured at the click.
struct SearchRequest {
  Text keyword;   // GBK
  int pages = 0;  // how many pages of 100 files to fetch; 0: every page
  /// A folder (absolute, GBK) whose tree is listed instead of the search's answers: its rows
  /// whose names hold the keyword (ASCII case ignored; an empty keyword keeps every row).
  Text folder = {};
  int depth = 0;  // the folder's levels to list; 0: the whole tree, 1: its own entries
};

enum class SearchEnd {
  Done,          // every page the request asked for, or the service had no more
  PagesLeft,     // the page count was reached and the service has more
  PageLimit,     // the search's own bound (10 000 pages, a million rows) was reached
  Stopped,       // the user stopped it; the rows so far stay
  PageFailed,    // a page kept failing (or was refused); the rows so far stay
  LoginExpired,  // the login expired and no new one came
  Verification,  // the service asked for a security verification
  NotLoggedIn,   // no session, and the login window was closed without one
  NoKeyword,
  NoFolder,  // the folder to list does not exist
};

struct SearchResult {
  SearchEnd end = SearchEnd::Done;
  int pagesFetched = 0;
  int errorNumber = 0;        // the refusal of a page that failed with one
  std::size_t malformed = 0;  // entries of the pages that could not be read (left out)
  /// A folder walk: the folder whose page failed (GBK), and the folders gone while it walked
  /// (their rows are not listed).
  Text failedFolder;
  std::size_t foldersGone = 0;
};

/// However the service answers, a search ends: at most this many pages, and this many rows.
inline constexpr int kMostSearchPages = 10000;
inline constexpr std::size_t kMostSearchRows = 1000000;

/// The search button: lists every file of the account whose name matches the keyword, page by
/// page, into the listing (which it empties first); with a folder, that folder's tree instead.
/// Logs in first when there is no session.
SearchResult searchCommand(CommandContext& ctx, const SearchRequest& request);

/// Lists the tree of `request.folder` (breadth-first, pages of 1 000 entries, the folder rows
/// included, the folder itself not a row) into the listing; what searchCommand does for a folder.
SearchResult walkFolder(CommandContext& ctx, const SearchRequest& request);

/// The status text a search ends with (GBK).
Text searchEndText(const SearchResult& result, std::size_t rows);

}  // namespace netdisk
