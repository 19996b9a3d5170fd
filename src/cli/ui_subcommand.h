#pragma once

#include "cli/subcommands.h"

namespace netdisk::cli {

/// `ui [--port N] [--no-browser]`: serves the page on 127.0.0.1, prints its address first, and
/// opens the browser on it; ends on Ctrl-C or 退出 on the page.
int runUi(CliContext& cli);

}  // namespace netdisk::cli
