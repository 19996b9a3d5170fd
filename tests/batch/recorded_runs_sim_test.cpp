// Undo, retry and resume from the journal, against netdisk-sim: the account is the reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch/replays.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "sim_batch.h"

namespace netdisk::testing {
namespace {

std::string freshFolder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "/runs-" + name;
  std::filesystem::remove_all(folder);
  return folder;
}

std::vector<std::string> kwFiles(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back("/u/KW " + std::to_string(i) + ".txt");
  return paths;
}

RenameRequest replacing(const char* search, const char* with, int perTask = 1) {
  RenameRequest request;
  request.search = search;
  request.replacement = with;
  request.perTask = perTask;
  return request;
}

TEST(RecordedRunsAgainstSim, UndoPutsTheAccountBackAndUndoOfTheUndoRedoesIt) {
  const std::vector<std::string> start = {"/u/KW a.txt", "/u/KW b.txt", "/u/KW/KW c.txt",
                                          "/u/other.txt"};
  SimBatch b(start, {"--quiet"});
  const std::string folder = freshFolder("undo");
  b.search("KW");
  ASSERT_EQ(renameCommand(b.ctx, replacing("KW", "X"), folder).totals.succeeded, 4u);
  const std::set<std::string> renamed = b.files();
  EXPECT_EQ(renamed,
            (std::set<std::string>{"/u/X a.txt", "/u/X b.txt", "/u/X/X c.txt", "/u/other.txt"}));

  const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(undo.refusal, Refusal::None);
  EXPECT_EQ(undo.run.totals.succeeded, 4u);
  EXPECT_EQ(b.files(), std::set<std::string>(start.begin(), start.end()));

  // The undo is a run of its own, and can be undone in turn.
  const std::vector<RecordedRun> runs = listRuns(folder);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].header.kind, "undo");
  EXPECT_EQ(runs[0].header.source, runs[1].header.id);
  undoRun(b.ctx, folder, runs[0]);
  EXPECT_EQ(b.files(), renamed);
}

TEST(RecordedRunsAgainstSim, UndoLeavesAFileRenamedSinceAlone) {
  SimBatch b({"/u/KW a.txt", "/u/KW b.txt"}, {"--quiet"});
  const std::string folder = freshFolder("undo-since");
  b.search("KW");
  renameCommand(b.ctx, replacing("KW", "X"), folder);
  // The user renames one of them again on the service's own pages.
  b.list({"/u/X b.txt"}, "X b");
  renameCommand(b.ctx, replacing("X b", "Y b"));
  const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(undo.run.totals.succeeded, 1u);
  EXPECT_EQ(undo.run.totals.failed, 1u);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/u/KW a.txt", "/u/Y b.txt"}));
}

TEST(RecordedRunsAgainstSim, RetrySendsTheFailedRowsAgainOnceTheCauseHasGone) {
  SimBatch b({"/r/KW 1.txt", "/r/KW 2.txt", "/r/X 2.txt"}, {"--quiet"});
  const std::string folder = freshFolder("retry");
  b.search("KW");
  const RunResult first = renameCommand(b.ctx, replacing("KW", "X"), folder);
  EXPECT_EQ(first.totals.failed, 1u);  // X 2.txt was taken
  // The user deletes the file that took the name.
  b.list({"/r/X 2.txt"}, "X");
  b.prompts.answers = {Answer::Yes};
  deleteCommand(b.ctx, {false});
  const ReplayResult retry = retryRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(retry.run.totals.succeeded, 1u);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/r/X 1.txt", "/r/X 2.txt"}));
  EXPECT_EQ(listRuns(folder)[0].header.kind, "retry");
}

TEST(RecordedRunsAgainstSim, ARetriedDeleteAsksAsTheDeleteDidWithItsFolders) {
  SimBatch b({"/d/keep.txt"}, {"--quiet"});
  const std::string folder = freshFolder("retry-delete");
  // Neither is in the account, so the service refuses both.
  b.list({"/d/KW gone", "/d/KW gone.txt"}, "KW", {"/d/KW gone"});
  b.prompts.answers = {Answer::Yes};
  EXPECT_EQ(deleteCommand(b.ctx, {true}, folder).totals.failed, 2u);
  b.prompts.answers = {Answer::No};
  const ReplayResult retry = retryRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(retry.run.end, RunEnd::NotStarted);
  EXPECT_EQ(b.prompts.questions.back().message,
            codepage::utf8ToGbk(
                "确定删除 1 个文件和 1 个文件夹吗？\n文件夹将连同其中的全部内容一起删除。"
                "\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。"));
  EXPECT_EQ(b.prompts.questions.back().defaultAnswer, Answer::No);
}

TEST(RecordedRunsAgainstSim, ResumeSendsOnlyWhatIsLeftAndNeverRenamesTwice) {
  // A task that a stop leaves unseen is carried out anyway (the simulator's tasks end on their
  // own), or not at all (they end only when queried); either way the resume finds out first.
  for (const auto& [tasksEndOnTheirOwn, perTask] :
       {std::pair{true, 1}, std::pair{false, 1}, std::pair{true, 3}, std::pair{false, 3}}) {
    SCOPED_TRACE(std::to_string(tasksEndOnTheirOwn) + " " + std::to_string(perTask));
    std::vector<std::string> args = {"--quiet"};
    if (tasksEndOnTheirOwn) args.insert(args.end(), {"--task-step-ms", "5"});
    SimBatch b(kwFiles(8), args);
    if (tasksEndOnTheirOwn) {
      // Pauses really pass, at 1/5000 of the service's pace: polling and lookups then last at
      // least 24 ms a file, longer than a task takes to end on its own (10 ms). Without it a
      // fast machine spends all its queries before the task ends and takes it for not done.
      b.pacer.scale = 0.0002;
      b.pacer.sleeps = true;
    }
    const std::string folder = freshFolder("resume");
    b.search("KW");
    // Stops while the second task is being polled (a group of three when perTask is 3).
    int pauses = 0;
    b.pacer.onPause = [&](int ms) {
      if (ms == 500 && ++pauses == 2) b.pacer.stop = true;
    };
    const RunResult stopped = renameCommand(b.ctx, replacing("KW", "KWKW", perTask), folder);
    EXPECT_EQ(stopped.end, RunEnd::Stopped);
    EXPECT_EQ(stopped.totals.unknown, static_cast<size_t>(perTask));
    const std::optional<RecordedRun> run = findRun(folder, {}, /*interruptedOnly=*/true);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->ended());

    b.pacer.onPause = nullptr;
    b.pacer.stop = false;
    if (tasksEndOnTheirOwn) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const ReplayResult resumed = resumeRun(b.ctx, *run);
    EXPECT_EQ(resumed.refusal, Refusal::None);
    EXPECT_EQ(resumed.run.end, RunEnd::Finished);
    std::set<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.insert("/u/KWKW " + std::to_string(i) + ".txt");
    EXPECT_EQ(b.files(), expected);  // "KWKWKW" would be a file renamed twice
    EXPECT_TRUE(readRun(run->file)->ended());
    EXPECT_EQ(resumeRun(b.ctx, *readRun(run->file)).refusal, Refusal::Ended);
  }
}

TEST(RecordedRunsAgainstSim, AStopWhileSettlingLeavesRowsUnknownAndResumeAsksTheirTaskFirst) {
  // Tasks stay pending for 12 queries and running for 12 more: polling gives up at its bound
  // (20 queries at pace 0), the rows are looked up, and the user stops while they are.
  SimBatch b(kwFiles(4), {"--quiet", "--task-steps", "12"});
  const std::string folder = freshFolder("settling");
  b.search("KW");
  b.pacer.onPause = [&](int) {
    const Text confirming = codepage::utf8ToGbk("正在确认");
    if (!b.progress.statuses.empty() && b.progress.statuses.back().starts_with(confirming))
      b.pacer.stop = true;
  };
  const RunResult stopped = renameCommand(b.ctx, replacing("KW", "X", 4), folder);
  EXPECT_EQ(stopped.end, RunEnd::Stopped);
  EXPECT_EQ(stopped.totals.unknown, 4u);  // sent: never "skipped"
  EXPECT_EQ(stopped.totals.skipped, 0u);
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 1);
  const std::optional<RecordedRun> run = findRun(folder, {}, /*interruptedOnly=*/true);
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->lastTaskId);
  for (const RecordedRow& row : run->rows) EXPECT_TRUE(row.outcomeUnknown());

  // The resume asks the task, which ends with the next queries: nothing is sent again.
  b.pacer.onPause = nullptr;
  b.pacer.stop = false;
  const ReplayResult resumed = resumeRun(b.ctx, *run);
  EXPECT_EQ(resumed.run.end, RunEnd::Finished);
  EXPECT_EQ(resumed.run.totals.succeeded, 4u);
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 1);
  std::set<std::string> expected;
  for (int i = 0; i < 4; ++i) expected.insert("/u/X " + std::to_string(i) + ".txt");
  EXPECT_EQ(b.files(), expected);
  EXPECT_TRUE(readRun(run->file)->ended());
}

TEST(RecordedRunsAgainstSim, RetryLooksUpRowsNeverSettledAndSendsOnlyThoseNotCarriedOut) {
  SimBatch b({"/r/KW 1.txt", "/r/X 2.txt", "/r/KW 3.txt"}, {"--quiet"});
  const std::string folder = freshFolder("retry-unknown");
  // A run whose answers were lost: row 0 was not carried out, row 1 was (the account holds
  // "X 2.txt"), row 2 failed.
  b.list({"/r/KW 1.txt", "/r/KW 2.txt", "/r/KW 3.txt"}, "KW");
  Batch recorded;
  recorded.listing = b.state.listing;
  recorded.plan = planRename(recorded.listing, replacing("KW", "X"));
  std::string why;
  RunHeader header;
  header.kind = "replace";
  header.rename.perTask = 100;
  auto journal = RunJournal::begin(folder, header, recorded, why);
  ASSERT_TRUE(journal) << why;
  journal->sending({0, 1, 2});
  journal->decided(0, {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer});
  journal->decided(1, {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer});
  journal->decided(2, {RowStatus::Failed, -7, RowNote::Refused});
  journal->end(RunEnd::Finished);
  journal.reset();

  const ReplayResult retry = retryRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(retry.refusal, Refusal::None);
  EXPECT_EQ(retry.run.totals.succeeded, 3u);
  const std::vector<std::string> bodies = b.bodiesTo("/api/filemanager");
  ASSERT_EQ(bodies.size(), 1u);
  std::set<std::string> sent;
  for (const auto& item : fileListOf(bodies[0])) sent.insert(item["path"].get<std::string>());
  EXPECT_EQ(sent, (std::set<std::string>{"/r/KW 1.txt", "/r/KW 3.txt"}));
  EXPECT_EQ(b.files(), (std::set<std::string>{"/r/X 1.txt", "/r/X 2.txt", "/r/X 3.txt"}));
}

}  // namespace
}  // namespace netdisk::testing
