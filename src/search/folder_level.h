#pragma once

#include <vector>

#include "search/search_command.h"

namespace netdisk {

/// One folder's own folders, as the folder chooser shows them.
struct FolderLevel {
  SearchEnd end = SearchEnd::Done;  // Done, NoFolder, Stopped, PageFailed, LoginExpired, ...
  std::vector<Text> folders;        // their paths (GBK), in the service's order
  int errorNumber = 0;              // the refusal of a page that failed with one
};

/// Lists the folders directly in `folder` (absolute, GBK), page by page at the service's pace,
/// without touching the listing. Needs a session (NotLoggedIn without one: a chooser does not
/// open the login).
FolderLevel listSubfolders(CommandContext& ctx, const Text& folder);

/// What a chooser says of a listing of `folder` that did not end well (GBK); empty when it did.
Text folderLevelText(const FolderLevel& level, const Text& folder);

}  // namespace netdisk
