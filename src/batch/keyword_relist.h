#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "batch/account_lookup.h"
#include "ports/command_context.h"

// Finds out which listed files are still in the account by listing their keyword's search
// again: a few paced pages instead of one search per file.
namespace netdisk {

/// Lists the search of `keyword` again from page 1 (paced as the search) and tells for each of
/// `paths` whether it is still there. Fetches at most `listed` / 100 + 1 pages (`listed`: the
/// rows its search listed), each tried a few times; a path not seen is Gone only when the
/// service said the listing was complete, else Unknown. A stop ends it at once.
std::vector<Presence> relistKeyword(CommandContext& ctx, std::string_view keyword,
                                    const std::vector<Text>& paths, std::size_t listed);

}  // namespace netdisk
