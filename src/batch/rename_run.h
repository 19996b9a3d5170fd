#pragma once

#include <string>

#include "batch/run_book.h"
#include "journal/run_journal.h"
#include "plan/plan.h"
#include "plan/requests.h"
#include "ports/command_context.h"

namespace netdisk {

/// Sends the plan of a rename: its Ok rows in its order, up to `request.perTask` rows a task,
/// each row marked from its task's outcome; a pause of 1 to 3 s after each task. Everything is
/// recorded in `journal` (when not null).
RunResult runRename(CommandContext& ctx, const RenameRequest& request, const Plan& plan,
                    RunJournal* journal = nullptr);

/// A rename button: logs in instead when there is no session; else plans the rename of every
/// listed row, asks for a confirmation with the plan's summary, and runs it, journaled in
/// `journalFolder` (empty: not journaled).
RunResult renameCommand(CommandContext& ctx, const RenameRequest& request,
                        const std::string& journalFolder = {});

/// The journal's name of a rename's rule: replace, affix, insert.
const char* kindOf(RenameMode mode);

}  // namespace netdisk
