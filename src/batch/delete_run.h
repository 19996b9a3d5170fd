#pragma once

#include <string>

#include "batch/run_book.h"
#include "journal/run_journal.h"
#include "plan/plan.h"
#include "plan/requests.h"
#include "ports/command_context.h"
#include "ports/prompts.h"

namespace netdisk {

/// The confirmation asked before a delete: files and folders counted, 否 the default.
Question deleteQuestion(const Listing& listing, const Plan& plan);

/// Sends the plan of a delete: its Ok rows in tasks of at most 100 paths (a row inside a folder
/// that goes too is not sent: it takes the folder's outcome), each row marked from its own
/// task's outcome; rows whose outcome is unknown are looked for by listing the keyword again.
RunResult runDelete(CommandContext& ctx, const Plan& plan, RunJournal* journal = nullptr);

/// The delete button: logs in instead when there is no session; else plans the delete, asks
/// for a confirmation (files and folders counted, 否 the default) and runs it, journaled in
/// `journalFolder` (empty: not journaled).
RunResult deleteCommand(CommandContext& ctx, const DeleteRequest& request,
                        const std::string& journalFolder = {});

}  // namespace netdisk
