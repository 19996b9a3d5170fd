#pragma once

#include "batch/rename_rules.h"
#include "batch/row_outcome.h"
#include "ports/command_context.h"

namespace netdisk {

/// Renames every found file by the rule of the mode flag that is set, one task per row, then
/// empties the found arrays. A stop request ends the run after the current row.
void runRenameBatch(CommandContext& ctx, const BatchOptions& options = {});

/// A rename button: logs in instead when there is no session; else sets the mode flags, the
/// status text and the operation, and runs the batch.
void renameCommand(CommandContext& ctx, RenameMode mode, const BatchOptions& options = {});

/// The rule inputs as the main window holds them now.
RenameInputs readRenameInputs(const MainView& view);

}  // namespace netdisk
