#pragma once

#include <optional>
#include <string>

#include "batch/run_book.h"
#include "journal/run_record.h"
#include "ports/command_context.h"

// Runs made from the journal of an earlier run: undo, retry of the failed rows, resume of an
// interrupted run. Each fills the listing with the rows it works on, plans them like any batch
// and runs them; undo and retry are journaled as runs of their own, resume appends to the run.
namespace netdisk {

/// The run called `id` in `folder`, or (empty id) the newest run, or with `interruptedOnly` the
/// newest interrupted one.
std::optional<RecordedRun> findRun(const std::string& folder, const std::string& id,
                                   bool interruptedOnly = false);

enum class Refusal {
  None,
  DeleteRun,    // undo: deleted files are in the service's recycle bin, not renamed
  NothingToDo,  // no row to undo, retry or resume
  Ended,        // resume: the run has ended
};

struct ReplayResult {
  Refusal refusal = Refusal::None;
  RunResult run;
};

/// Renames every row of a rename run that succeeded back to its old name.
ReplayResult undoRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run);
/// Sends the rows of a run that failed again, with the same new names.
ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run);
/// Continues an interrupted run: rows never sent are sent; a row whose outcome is unknown is
/// looked for first and sent again only when the file still has its old name.
ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run);

/// Why a replay was refused, for the user (GBK).
Text refusalText(Refusal refusal);

}  // namespace netdisk
