#pragma once

#include "ports/command_context.h"

namespace netdisk {

/// The search button: lists every file of the account whose name matches the keyword, page by
/// page, into the result list and `foundNames`/`foundPaths`.
void searchCommand(CommandContext& ctx);

}  // namespace netdisk
