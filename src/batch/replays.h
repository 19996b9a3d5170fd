#pragma once

#include <optional>
#include <string>

#include "journal/run_record.h"
#include "ports/command_context.h"
#include "run/batch.h"

// Runs made from the record of an earlier run: undo, retry of the failed rows, resume of an
// interrupted run. Each builds its own listing of the rows it works on (the search's rows stay
// as they are), plans them like any batch and runs them through the one pipeline; undo and
// retry are recorded as runs of their own, resume appends to the run.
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
/// Sends the rows of a run that failed again, with the same new names; rows whose outcome was
/// never learnt are looked up first and sent only when they were not carried out.
ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run);
/// Continues an interrupted run: asks about its last task, looks up the rows whose outcome
/// never came and sends those not carried out, then the rows never sent.
ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run);

/// Why a replay was refused, for the user (GBK).
Text refusalText(Refusal refusal);

}  // namespace netdisk
