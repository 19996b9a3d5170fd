#pragma once

#include <string_view>
#include <vector>

#include "batch/batch_settings.h"
#include "ports/command_context.h"

// Finds out which listed files are still in the account by listing their keyword's search
// again: a few paced pages instead of one search per file.
namespace netdisk {

enum class Presence { Present, Gone, Unknown };

/// Lists the search of `keyword` again from page 1 (100 files a page, paced as the search) and
/// tells for each of `paths` whether it is still there. Fetches at most paths.size() / 100 + 1
/// pages, each tried up to `settings.lookupAttempts` times; a path not seen is Gone only when a
/// page with fewer than 100 files ended the listing, else Unknown. A stop ends it at once.
std::vector<Presence> relistKeyword(CommandContext& ctx, std::string_view keyword,
                                    const std::vector<Text>& paths, const BatchSettings& settings);

}  // namespace netdisk
