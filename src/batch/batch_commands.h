#pragma once

#include <string>

#include "plan/plan.h"
#include "plan/requests.h"
#include "ports/command_context.h"
#include "run/batch.h"

// The batch buttons over the search's rows: plan, confirm, run, and the rows then follow the
// account.
namespace netdisk {

/// The confirmation asked before a rename: the plan's summary, 是 the default.
Question renameQuestion(const Plan& plan);
/// The confirmation asked before a delete: files and folders counted, where they go (the
/// recycle bin, from which 操作记录 can restore them), 否 the default.
Question deleteQuestion(const Listing& listing, const Plan& plan);
/// The confirmation asked before a restore from the recycle bin: the plan's summary.
Question restoreQuestion(const Plan& plan);

/// A rename button: makes sure of a session, plans the rename of every listed row, asks, and
/// runs it, recorded in `journalFolder` (empty: not recorded). The search's rows then hold the
/// new names of the rows renamed.
RunResult renameCommand(CommandContext& ctx, const RenameRequest& request,
                        const std::string& journalFolder = {});
/// The delete button: as the rename, for a delete; the rows deleted leave the search's rows.
RunResult deleteCommand(CommandContext& ctx, const DeleteRequest& request,
                        const std::string& journalFolder = {});

}  // namespace netdisk
