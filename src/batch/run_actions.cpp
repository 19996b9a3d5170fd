/*
 * Works out, from a recorded run and the other runs of its folder, whether undo, retry and resume
 * apply and how many rows each would touch. actionsFor asks undoOf whether an undo has already
 * taken the run back. runToUndo and runToOffer scan `runs` in the order given and return the first
 * match, so a newest-first list yields the newest run.
 */
#include "batch/run_actions.h"

#include "batch/replays.h"

namespace netdisk {

const RecordedRun* undoOf(const RecordedRun& run, const std::vector<RecordedRun>& runs) {
  // Only an undo that sent something counts, so an undo that never sent leaves its source run
  // undoable.
  for (const RecordedRun& other : runs)
    if (other.header.kind == RunKind::Undo && other.header.source == run.header.id && other.sentAny)
      return &other;
  return nullptr;
}

RunActions actionsFor(const RecordedRun& run, const std::vector<RecordedRun>& runs) {
  RunActions actions;
  actions.usable = !run.foreignId;
  actions.undoDeletes = undoDeletes(run);
  actions.resumable = !run.ended() && !run.neverSent();
  for (const RecordedRow& row : run.rows) {
    // Undo counts rows before the carried check, so rows inside a deleted folder are counted for
    // undo, while retry and resume skip them because their folder is sent in their place.
    if (row.path.empty()) continue;  // its line was lost: nothing is known to act on
    const RowStatus status = row.shownOutcome().status;
    actions.undoRows += status == RowStatus::Success || status == RowStatus::Unknown;
    if (row.carried) continue;  // it goes with its folder
    actions.retryRows += status == RowStatus::Failed || status == RowStatus::Unknown;
    // A false `resumable` adds zero, so resumeRows stays 0 for a run that ended or never sent.
    actions.resumeRows += actions.resumable && (row.notSent() || row.outcomeUnknown());
  }
  if (const RecordedRun* undo = undoOf(run, runs)) actions.undoneBy = undo->header.id;
  return actions;
}

const RecordedRun* runToUndo(const std::vector<RecordedRun>& runs) {
  for (const RecordedRun& run : runs) {
    if (run.header.kind == RunKind::Undo) continue;
    if (actionsFor(run, runs).canUndo()) return &run;
  }
  return nullptr;
}

const RecordedRun* runToOffer(const std::vector<RecordedRun>& runs, const Text& account,
                              const std::string& host) {
  for (const RecordedRun& run : runs) {
    // A run without a recorded account is never offered, while one without a recorded host matches
    // any host.
    if (run.foreignId || run.header.account.empty() || run.header.account != account) continue;
    if (!run.header.host.empty() && run.header.host != host) continue;
    if (!run.ended() && !run.neverSent() && !run.givenUp) return &run;
  }
  return nullptr;
}

}  // namespace netdisk
