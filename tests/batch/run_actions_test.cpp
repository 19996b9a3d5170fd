// What may be done with a recorded run, as every front end is told: undo, retry and resume,
// which run undo takes when none is named, and which run is offered after a login.
#include "batch/run_actions.h"

#include <gtest/gtest.h>

namespace netdisk {
namespace {

RecordedRow row(std::optional<RowStatus> status, bool sent = true, bool carried = false) {
  RecordedRow r;
  r.path = "/a/x";
  r.sent = sent;
  r.carried = carried;
  if (status) r.outcome = RowOutcome{*status, std::nullopt, RowNote::None};
  return r;
}

RecordedRun run(const char* id, RunKind kind, std::vector<RecordedRow> rows, bool ended = true) {
  RecordedRun r;
  r.header.id = id;
  r.header.kind = kind;
  r.header.account = "demo";
  r.header.host = "https://pan.example";
  r.rows = std::move(rows);
  r.sentAny = true;
  if (ended) r.end = RunEnd::Finished;
  return r;
}

TEST(RunActions, CountTheRowsEachWouldActOn) {
  const RecordedRun mixed =
      run("1", RunKind::Replace,
          {row(RowStatus::Success), row(RowStatus::Failed), row(RowStatus::Unknown),
           row(RowStatus::Failed, true, /*carried=*/true), row(std::nullopt, /*sent=*/false)},
          /*ended=*/false);
  const RunActions actions = actionsFor(mixed, {mixed});
  EXPECT_EQ(actions.undoRows, 2u);    // done, or not known
  EXPECT_EQ(actions.retryRows, 2u);   // a carried row goes with its folder again
  EXPECT_EQ(actions.resumeRows, 2u);  // the unknown row and the row never sent
  EXPECT_TRUE(actions.canUndo() && actions.canRetry() && actions.canResume());

  RecordedRun foreign = mixed;
  foreign.foreignId = true;
  const RunActions none = actionsFor(foreign, {foreign});
  EXPECT_FALSE(none.canUndo() || none.canRetry() || none.canResume());
}

TEST(RunActions, ARunIsUndoneOnceAndUndoTakesTheNewestNotUndone) {
  const RecordedRun older = run("1", RunKind::Replace, {row(RowStatus::Success)});
  const RecordedRun deleted = run("2", RunKind::Delete, {row(RowStatus::Success)});
  RecordedRun restore = run("3", RunKind::Undo, {row(RowStatus::Success)});
  restore.header.operation = Operation::Restore;
  restore.header.source = "2";
  const std::vector<RecordedRun> runs = {restore, deleted, older};  // newest first
  EXPECT_EQ(actionsFor(deleted, runs).undoneBy, "3");
  EXPECT_FALSE(actionsFor(deleted, runs).canUndo());
  EXPECT_TRUE(actionsFor(restore, runs).undoDeletes);
  // Not the undo (it is redone only by its id), not the run it undid: the one before.
  ASSERT_NE(runToUndo(runs), nullptr);
  EXPECT_EQ(runToUndo(runs)->header.id, "1");
  // An undo that never sent anything did not take its run back.
  std::vector<RecordedRun> unsent = runs;
  unsent[0].sentAny = false;
  EXPECT_EQ(runToUndo(unsent)->header.id, "2");
}

TEST(RunActions, OnlyTheAccountsOwnInterruptedRunIsOfferedUnlessDeclined) {
  const RecordedRun ended = run("5", RunKind::Replace, {row(RowStatus::Success)});
  RecordedRun unsent = run("4", RunKind::Replace, {row(std::nullopt, false)}, false);
  unsent.sentAny = false;
  RecordedRun otherHost = run("3", RunKind::Replace, {row(RowStatus::Unknown)}, false);
  otherHost.header.host = "https://elsewhere.example";
  RecordedRun givenUp = run("2", RunKind::Replace, {row(RowStatus::Unknown)}, false);
  givenUp.givenUp = true;
  const RecordedRun interrupted = run("1", RunKind::Replace, {row(RowStatus::Unknown)}, false);
  RecordedRun nobodys = run("0", RunKind::Replace, {row(RowStatus::Unknown)}, false);
  nobodys.header.account.clear();
  std::vector<RecordedRun> runs = {ended, unsent, otherHost, givenUp, interrupted, nobodys};
  const RecordedRun* offered = runToOffer(runs, "demo", "https://pan.example");
  ASSERT_NE(offered, nullptr);
  EXPECT_EQ(offered->header.id, "1");
  EXPECT_EQ(runToOffer(runs, "bob", "https://pan.example"), nullptr);
  runs.erase(runs.begin() + 4);
  EXPECT_EQ(runToOffer(runs, "demo", "https://pan.example"), nullptr);
}

}  // namespace
}  // namespace netdisk
