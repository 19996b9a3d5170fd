// Recovery as exact as the run: undo, resume and retry after shifted names, a folder never sent,
// a torn record and a full disk, against netdisk-sim; the account, by id, is the reference.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "journal/run_reader.h"
#include "recorded_runs.h"

namespace netdisk::testing {
namespace {

// A rename table that gives the rows of `b`'s listing their new names (UTF-8 paths and names).
RenameRequest table(const std::vector<std::pair<std::string, std::string>>& rows, int perTask) {
  auto names = std::make_shared<RenameTable>();
  for (const auto& [path, name] : rows)
    (*names)[codepage::utf8ToGbk(path)] = codepage::utf8ToGbk(name);
  Rule mapping;
  mapping.kind = RuleKind::Mapping;
  mapping.table = names;
  RenameRequest request;
  request.rules = {mapping};
  request.perTask = perTask;
  return request;
}

TEST(RecoveryAgainstSim, UndoOfNamesShiftedUpPutsEachNameBackOnItsOwnFile) {
  for (const int perTask : {1, 100}) {
    SCOPED_TRACE(perTask);
    SimBatch b({"/u/KW 1.txt", "/u/KW 2.txt", "/u/KW 3.txt"}, {"--quiet"});
    const std::string folder = freshFolder("shift");
    b.search("KW");
    const auto start = idsByPath(b);
    const RunResult run = renameCommand(
        b.ctx,
        table(
            {{"/u/KW 1.txt", "KW 2.txt"}, {"/u/KW 2.txt", "KW 3.txt"}, {"/u/KW 3.txt", "KW 4.txt"}},
            perTask),
        folder);
    ASSERT_EQ(run.totals.succeeded, 3u);
    EXPECT_EQ(idsByPath(b).at("/u/KW 4.txt"), start.at("/u/KW 3.txt"));

    const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
    EXPECT_EQ(undo.run.totals.succeeded, 3u);
    // Each name goes back after the name it takes is free: a task each, either way.
    EXPECT_EQ(b.requestsTo("/api/filemanager"), 6);
    EXPECT_EQ(idsByPath(b), start);
  }
}

TEST(RecoveryAgainstSim, ResumeOfShiftedNamesSendsWhatIsLeftToItsOwnFile) {
  SimBatch b({"/u/KW 1.txt", "/u/KW 2.txt", "/u/KW 3.txt"}, {"--quiet"});
  const std::string folder = freshFolder("shift-resume");
  b.search("KW");
  const auto start = idsByPath(b);
  const RenameRequest shift = table(
      {{"/u/KW 1.txt", "KW 2.txt"}, {"/u/KW 2.txt", "KW 3.txt"}, {"/u/KW 3.txt", "KW 4.txt"}}, 1);
  // Killed after two of its tasks: KW 3 is KW 4 and KW 2 is KW 3; KW 1 was never sent.
  auto journal = recordByHand(b, folder, planRename(b.state.listing, shift), RunKind::Rules);
  ASSERT_TRUE(journal);
  for (const auto& [row, from, to] :
       {std::tuple{2, "/u/KW 3.txt", "KW 4.txt"}, std::tuple{1, "/u/KW 2.txt", "KW 3.txt"}}) {
    journal->sending({static_cast<std::size_t>(row)});
    renameInAccount(b, from, to);
    journal->decided(row, {RowStatus::Success, std::nullopt, RowNote::None});
  }
  journal.reset();

  const ReplayResult resumed = resumeRun(b.ctx, *findRun(folder, {}, true));
  EXPECT_EQ(resumed.run.end, RunEnd::Finished);
  // The resume sent one row; the whole run counts all three.
  EXPECT_EQ(resumed.run.totals.succeeded, 1u);
  EXPECT_EQ(resumed.wholeRun.succeeded, 3u);
  auto now = idsByPath(b);
  EXPECT_EQ(now.at("/u/KW 2.txt"), start.at("/u/KW 1.txt"));
  EXPECT_EQ(now.at("/u/KW 3.txt"), start.at("/u/KW 2.txt"));
  EXPECT_EQ(now.at("/u/KW 4.txt"), start.at("/u/KW 3.txt"));
  // Its undo reads both parts of the one record.
  const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(undo.run.totals.succeeded, 3u);
  EXPECT_EQ(idsByPath(b), start);
}

TEST(RecoveryAgainstSim, RowsInsideAFolderNeverSentAreLookedUpWhereTheyWere) {
  // Killed after the files went out and before the folder that holds them was sent.
  for (const bool carriedOut : {true, false}) {
    SCOPED_TRACE(carriedOut ? "their task was carried out" : "their task never ran");
    SimBatch b({"/p/KW/KW a.txt", "/p/KW/KW b.txt", "/p/other.txt"}, {"--quiet"});
    const std::string folder = freshFolder("folder-unsent");
    b.list({"/p/KW/KW a.txt", "/p/KW/KW b.txt", "/p/KW"}, "KW", {"/p/KW"});
    auto journal = recordByHand(b, folder, planRename(b.state.listing, replacing("KW", "X", 100)),
                                RunKind::Replace);
    ASSERT_TRUE(journal);
    journal->sending({0, 1});
    journal.reset();
    b.sim.reset(/*keepSessions=*/true);
    if (carriedOut) {
      renameInAccount(b, "/p/KW/KW a.txt", "X a.txt");
      renameInAccount(b, "/p/KW/KW b.txt", "X b.txt");
    }
    const int sentBefore = b.requestsTo("/api/filemanager");

    const ReplayResult resumed = resumeRun(b.ctx, *findRun(folder, {}, true));
    EXPECT_EQ(resumed.run.end, RunEnd::Finished);
    EXPECT_EQ(resumed.run.totals.succeeded, 3u);
    EXPECT_EQ(resumed.run.totals.unknown, 0u);
    EXPECT_EQ(b.files(), (std::set<std::string>{"/p/X/X a.txt", "/p/X/X b.txt", "/p/other.txt"}));
    EXPECT_GE(b.requestsTo("/api/list"), 1);  // looked up in the folder where they were
    // The files again only when they were not carried out, then the folder.
    EXPECT_EQ(b.requestsTo("/api/filemanager") - sentBefore, carriedOut ? 1 : 2);
  }
}

TEST(RecoveryAgainstSim, AFirstStopDuringATaskFollowsItToItsEndAndSendsNothingMore) {
  SimBatch b(kwFiles(80), {"--quiet", "--task-steps", "3"});
  b.search("KW");
  b.pacer.onPause = [&](int) { b.pacer.stop = true; };  // while the first task is followed
  const RunResult stopped = renameCommand(b.ctx, replacing("KW", "X", 60));
  EXPECT_EQ(stopped.end, RunEnd::Stopped);
  EXPECT_EQ(stopped.totals.succeeded, 60u);  // its 60 rows have their outcome: none unknown
  EXPECT_EQ(stopped.totals.unknown, 0u);
  EXPECT_EQ(stopped.totals.skipped, 20u);
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 1);
  EXPECT_EQ(b.expectRenameRowsAgree(b.before), 0);
}

TEST(RecoveryAgainstSim, ARecordThatNamesNoAccountIsNobodys) {
  SimBatch b(kwFiles(2), {"--quiet"});
  const std::string folder = freshFolder("no-account");
  b.search("KW");
  Batch recorded;
  recorded.listing = b.state.listing;
  recorded.plan = planRename(recorded.listing, replacing("KW", "X"));
  RunHeader header;  // no account: written by hand, or by a program that did not know it
  header.kind = RunKind::Replace;
  header.host = b.hosts.web;
  std::string why;
  auto journal = RunJournal::begin(folder, header, recorded, why);
  ASSERT_TRUE(journal) << why;
  journal->sending({0, 1});
  journal.reset();
  const std::size_t before = b.sim.requests().size();
  const RecordedRun run = *findRun(folder, {});
  EXPECT_EQ(undoRun(b.ctx, folder, run).refusal, Refusal::OtherAccount);
  EXPECT_EQ(resumeRun(b.ctx, run).refusal, Refusal::OtherAccount);
  EXPECT_EQ(b.sim.requests().size(), before);
}

}  // namespace
}  // namespace netdisk::testing
