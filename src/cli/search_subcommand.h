#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `search KEYWORD --pages N`: one line per listed file, name, path and status.
int runSearch(CliContext& cli);

}  // namespace netdisk::cli
