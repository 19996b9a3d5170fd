#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `search KEYWORD --pages N`: one line per listed file, name, path and status.
int runSearch(CliContext& cli);

/// Lists the files of `keyword` as the search button does (the session is open), prints the
/// rows when asked to and the count; kExitOk, or kExitFailed with the reason printed when a
/// search page came back refused or broken or the search was stopped.
int listKeyword(CliContext& cli, const Text& keyword, const Text& pages, bool printRows);

}  // namespace netdisk::cli
