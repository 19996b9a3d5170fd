#pragma once

#include "ports/command_context.h"

namespace netdisk {

class MainWindow;

/// What each command button runs: the one place where commands meet the main window.
void wireCommands(MainWindow& window, CommandContext& ctx);

}  // namespace netdisk
