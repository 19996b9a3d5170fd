#pragma once

#include <string>

#include "batch/questions.h"
#include "plan/dupes.h"
#include "plan/plan.h"
#include "plan/requests.h"
#include "run/batch.h"
#include "session/command_context.h"

// The batch buttons over the search's rows: plan, confirm, run, and the rows then follow the
// account.
namespace netdisk {

/// A rename button: makes sure of a session, plans the rename of every listed row, asks, and
/// runs it, recorded in `journalFolder` (empty: not recorded). The search's rows then hold the
/// new names of the rows renamed.
RunResult renameCommand(CommandContext& ctx, const RenameRequest& request,
                        const std::string& journalFolder = {});
/// A move or a copy: the destination folders are listed (their names are taken; the missing
/// ones are made first), then as the rename. The search's rows then hold the moved rows at
/// their new places.
RunResult placeCommand(CommandContext& ctx, PlaceRequest request,
                       const std::string& journalFolder = {});
/// 查重: plans the duplicate sweep over the search's rows, asks (as a delete), and deletes the
/// files of each group but the one kept, recorded; the rows deleted leave the search's rows.
RunResult dupesCommand(CommandContext& ctx, const DupesRequest& request,
                       const std::string& journalFolder = {});
/// The delete button: as the rename, for a delete; the rows deleted leave the search's rows.
RunResult deleteCommand(CommandContext& ctx, const DeleteRequest& request,
                        const std::string& journalFolder = {});

}  // namespace netdisk
