#pragma once

#include <memory>
#include <optional>
#include <string>

#include "journal/run_record.h"
#include "run/batch.h"
#include "session/command_context.h"

// Runs made from the record of an earlier run: undo, retry of the failed rows, resume of an
// interrupted run. Each builds its own listing of the rows it works on (the search's rows stay
// as they are), plans them like any batch and runs them through the one pipeline; undo and
// retry are recorded as runs of their own, resume appends to the run. A run is only ever
// acted on by the account and the service it was made with.
namespace netdisk {

/// The run called `id` in `folder`, or (empty id) the newest run, or with `interruptedOnly` the
/// newest interrupted one.
std::optional<RecordedRun> findRun(const std::string& folder, const std::string& id,
                                   bool interruptedOnly = false);

enum class Refusal {
  None,
  NothingToDo,    // no row to undo, retry or resume
  Ended,          // resume: the run has ended
  NeverSent,      // resume: nothing of the run was ever sent (it never started)
  OtherAccount,   // the run was made by another account, or with another service
  AlreadyUndone,  // undo: an undo has taken the run back already
  ForeignId,      // the record's header does not name its own file: it is not used
};

struct ReplayResult {
  Refusal refusal = Refusal::None;
  RunResult run;
  /// Rows are missing from the record: they may have been left alone.
  bool damagedRecord = false;
  /// The whole run's counts once the replay is done: a resume's run with the rows it did
  /// before, a retry's run with the rows of the run it retried (its own outcomes in their
  /// place). The replay's own counts otherwise.
  RunTotals wholeRun;
  /// A resume's or a retry's whole run, row by row as above, for the views; null otherwise.
  std::shared_ptr<const Batch> whole;
  /// AlreadyUndone: the undo that took the run back.
  std::string undoneBy;
  /// An undo of a move or a copy: the folders the run made, which stay (GBK).
  std::vector<Text> keptFolders;
};

/// Whether taking back `run` deletes (it restored files from the recycle bin, or made copies):
/// it is asked like a delete.
bool undoDeletes(const RecordedRun& run);

/// Takes back what a run did: renames its renamed rows back, restores its deleted rows from the
/// recycle bin, deletes what a restore brought back. Rows whose outcome was never learnt are
/// looked up first.
ReplayResult undoRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run);
/// Sends the rows of a run that failed again, with the same new names; rows whose outcome was
/// never learnt are looked up first and sent only when they were not carried out.
ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run);
/// Continues an interrupted run: asks about its last task, looks up the rows whose outcome
/// never came and sends those not carried out, then the rows never sent.
ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run);

/// Why a replay of `run` was refused, for the user (GBK).
Text refusalText(Refusal refusal, const RecordedRun& run);

}  // namespace netdisk
