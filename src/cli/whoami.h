#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `whoami`: the session values of the short bootstrap, one per line.
int runWhoami(CliContext& cli);

}  // namespace netdisk::cli
