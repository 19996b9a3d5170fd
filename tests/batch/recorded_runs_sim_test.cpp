// Undo, retry and resume from the journal, against netdisk-sim: the account is the reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "batch/replays.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "recorded_runs.h"
#include "support/filling_disk.h"

namespace netdisk::testing {
namespace {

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
  EXPECT_EQ(runs[0].header.kind, RunKind::Undo);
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
  deleteCommand(b.ctx, DeleteRequest{false, {}});
  const ReplayResult retry = retryRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(retry.run.totals.succeeded, 1u);
  EXPECT_EQ(b.files(), (std::set<std::string>{"/r/X 1.txt", "/r/X 2.txt"}));
  EXPECT_EQ(listRuns(folder)[0].header.kind, RunKind::Retry);
}

TEST(RecordedRunsAgainstSim, ARetriedDeleteAsksAsTheDeleteDidWithItsFolders) {
  SimBatch b({"/d/keep.txt"}, {"--quiet"});
  const std::string folder = freshFolder("retry-delete");
  // Neither is in the account, so the service refuses both.
  b.list({"/d/KW gone", "/d/KW gone.txt"}, "KW", {"/d/KW gone"});
  b.prompts.answers = {Answer::Yes};
  EXPECT_EQ(deleteCommand(b.ctx, DeleteRequest{true, {}}, folder).totals.failed, 2u);
  b.prompts.answers = {Answer::No};
  const ReplayResult retry = retryRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(retry.run.end, RunEnd::NotStarted);
  EXPECT_EQ(b.prompts.questions.back().message,
            codepage::utf8ToGbk(
                "确定删除 1 个文件和 1 个文件夹吗？\n  /d/KW gone（文件夹）\n  /d/KW gone.txt"
                "\n文件夹将连同其中的全部内容一起删除。"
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
    // Stopped twice while the second task is being polled (a group of three when perTask is
    // 3), so that its task is given up: at the careful pace, whose first pause of polling is
    // 500 ms.
    b.state.paceMode = PaceMode::Careful;
    int pauses = 0;
    b.pacer.onPause = [&](int ms) {
      if (ms == 500 && ++pauses == 2) b.pacer.stop = b.pacer.abort = true;
    };
    const RunResult stopped = renameCommand(b.ctx, replacing("KW", "KWKW", perTask), folder);
    EXPECT_EQ(stopped.end, RunEnd::Stopped);
    EXPECT_EQ(stopped.totals.unknown, static_cast<size_t>(perTask));
    const std::optional<RecordedRun> run = findRun(folder, {}, /*interruptedOnly=*/true);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->ended());

    b.pacer.onPause = nullptr;
    b.pacer.stop = b.pacer.abort = false;
    if (tasksEndOnTheirOwn) b.sim.advanceClock(30);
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
  auto journal =
      recordByHand(b, folder, planRename(b.state.listing, replacing("KW", "X")), RunKind::Replace);
  ASSERT_TRUE(journal);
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

TEST(RecordedRunsAgainstSim, ARowSentAgainThatTheKilledRunsTaskCarriedOutIsASuccess) {
  // A run killed after its submission went out and before its answer came: no task id was
  // recorded. Its task, in the service's queue, is carried out after the resume has looked the
  // rows up (not carried out yet) and sent them again, so the new task finds them gone.
  for (const char* operation : {"rename", "delete"}) {
    SCOPED_TRACE(operation);
    const bool rename = operation == std::string("rename");
    SimBatch b({"/r/KW 1.txt", "/r/KW 2.txt"}, {"--quiet", "--task-step-ms", "600"});
    const std::string folder = freshFolder(std::string("resent-") + operation);
    b.list({"/r/KW 1.txt", "/r/KW 2.txt"}, "KW");
    auto journal = recordByHand(b, folder,
                                rename ? planRename(b.state.listing, replacing("KW", "X"))
                                       : planDelete(b.state.listing, {}),
                                rename ? RunKind::Replace : RunKind::Delete);
    ASSERT_TRUE(journal);
    journal->sending({0, 1});
    journal.reset();  // killed: no answer, no end
    b.sim.reset(/*keepSessions=*/true);
    const SimSession s = b.sim.login();
    const nlohmann::json list =
        rename ? nlohmann::json::array({{{"path", "/r/KW 1.txt"}, {"newname", "X 1.txt"}},
                                        {{"path", "/r/KW 2.txt"}, {"newname", "X 2.txt"}}})
               : nlohmann::json::array({"/r/KW 1.txt", "/r/KW 2.txt"});
    b.sim.post(std::string("/api/filemanager?opera=") + operation + "&async=2" + s.apiQuery(),
               "filelist=" + list.dump(), s.cookie);
    // The resume comes while that task waits (it is carried out 1.2 s after its submission), so
    // that the task sent again comes after it in the queue.
    b.sim.advanceClock(300);

    // Pauses pass for real (3/100 of the service's), so polling outlasts the queued tasks.
    b.pacer.scale = 0.03;
    b.pacer.sleeps = true;
    b.prompts.answers = {Answer::Yes};  // a delete asks again
    const ReplayResult resumed = resumeRun(b.ctx, *findRun(folder, {}, true));
    EXPECT_EQ(resumed.refusal, Refusal::None);
    EXPECT_EQ(b.requestsTo("/api/filemanager"), 2);  // sent again, and refused as gone
    EXPECT_EQ(resumed.run.totals.succeeded, 2u);
    EXPECT_EQ(resumed.run.totals.failed, 0u);
    const std::set<std::string> expected =
        rename ? std::set<std::string>{"/r/X 1.txt", "/r/X 2.txt"} : std::set<std::string>{};
    EXPECT_EQ(b.files(), expected);
  }
}

TEST(RecordedRunsAgainstSim, UndoOfADeleteRestoresEachEntryFromTheRecycleBin) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "restored at once" : "restored as a task");
    std::vector<std::string> start = {"/r/KW dir/inner.txt", "/r/KW dir/KW deep.txt",
                                      "/r/other.txt", "/r/else.txt"};
    for (int i = 0; i < 20; ++i) start.push_back("/r/KW " + std::to_string(i) + ".txt");
    std::vector<std::string> args = {"--quiet"};
    if (atOnce) args.push_back("--restore-at-once");
    SimBatch b(start, args);
    const std::string folder = freshFolder("undo-delete");
    b.search("KW");
    ASSERT_EQ(b.state.listing.size(), 22u);  // 20 files, the folder, the file in it
    b.prompts.answers = {Answer::Yes};
    ASSERT_EQ(deleteCommand(b.ctx, DeleteRequest{true, {}}, folder).totals.succeeded, 22u);
    // The confirmation said where they go.
    EXPECT_NE(b.prompts.questions.back().message.find(codepage::utf8ToGbk("回收站")),
              std::string::npos);
    // Meanwhile another file takes the name of one of them.
    renameInAccount(b, "/r/other.txt", "KW 5.txt");
    const int listsBefore = b.requestsTo("/api/list");

    const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
    EXPECT_EQ(undo.refusal, Refusal::None);
    EXPECT_EQ(undo.run.totals.succeeded, 21u);
    EXPECT_EQ(undo.run.totals.failed, 1u);
    std::set<std::string> expected(start.begin(), start.end());
    expected.erase("/r/other.txt");
    EXPECT_EQ(b.files(), expected);  // KW 5.txt is the other file, which kept the name
    const Batch& restore = b.batch();
    for (size_t i = 0; i < restore.listing.size(); ++i) {
      if (codepage::gbkToUtf8(restore.listing.row(i).path) == "/r/KW 5.txt") {
        EXPECT_EQ(b.outcome(i).status, RowStatus::Failed);
        EXPECT_EQ(b.reason(i), "同名文件已存在");
      }
    }
    // Restored by id, and each row confirmed by a lookup of its folder.
    EXPECT_EQ(b.requestsTo("/api/recycle/restore"), 1);
    EXPECT_GE(b.requestsTo("/api/recycle/list"), 1);
    EXPECT_GE(b.requestsTo("/api/list") - listsBefore, 1);
    EXPECT_EQ(listRuns(folder)[0].header.kind, RunKind::Undo);
    EXPECT_EQ(listRuns(folder)[0].header.operation, Operation::Restore);
  }
}

TEST(RecordedRunsAgainstSim, AnEntryGoneFromTheRecycleBinFailsWithItsReason) {
  SimBatch b({"/g/KW 1.txt", "/g/KW 2.txt"}, {"--quiet"});
  const std::string folder = freshFolder("undo-purged");
  b.search("KW");
  b.prompts.answers = {Answer::Yes};
  ASSERT_EQ(deleteCommand(b.ctx, DeleteRequest{false, {}}, folder).totals.succeeded, 2u);
  b.sim.post("/__purge", "");
  const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(undo.run.totals.failed, 2u);
  EXPECT_EQ(b.reason(0), "回收站中已没有此文件");
  EXPECT_EQ(b.requestsTo("/api/recycle/restore"), 0);
  EXPECT_TRUE(b.files().empty());
}

TEST(RecordedRunsAgainstSim, NoRecordNoRun) {
  SimBatch b(kwFiles(3), {"--quiet"});
  b.search("KW");
  // The state folder cannot be made: a file stands where a folder should be.
  const std::string blocked = freshFolder("blocked");
  std::filesystem::create_directories(std::filesystem::path(blocked).parent_path());
  std::ofstream(blocked) << "a file";
  const RunResult result = renameCommand(b.ctx, replacing("KW", "X"), blocked + "/runs");
  EXPECT_EQ(result.end, RunEnd::RecordFailed);
  EXPECT_NE(result.recordError.find(blocked), std::string::npos) << result.recordError;
  EXPECT_EQ(b.requestsTo("/api/filemanager"), 0);
  EXPECT_EQ(result.totals.skipped, 3u);
  EXPECT_EQ(b.reason(0), "操作记录无法写入，未发送");
  EXPECT_EQ(b.files().count("/u/KW 0.txt"), 1u);
}

TEST(RecordedRunsAgainstSim, ARecordThatFillsTheDiskStopsTheRunAndUndoStillTakesItAllBack) {
  SimBatch b(kwFiles(40), {"--quiet"});
  const std::string folder = freshFolder("full");
  b.search("KW");
  // The disk fills up in the middle of the run (the header and the plan's rows fit).
  testing::FillingDisk disk;
  disk.left = 9000;
  b.ctx.disk = &disk;
  const RunResult result = renameCommand(b.ctx, replacing("KW", "X"), folder);
  b.ctx.disk = nullptr;
  EXPECT_EQ(result.end, RunEnd::RecordFailed);
  EXPECT_NE(result.recordError.find("No space left on device"), std::string::npos)
      << result.recordError;
  // It stopped before its next request: some were renamed, the rest never sent.
  EXPECT_GT(result.totals.succeeded + result.totals.unknown, 0u);
  EXPECT_GT(result.totals.skipped, 0u);
  EXPECT_LT(b.requestsTo("/api/filemanager"), 40);
  // Every rename that happened is in the record (a request is recorded before it is sent):
  // undo takes them all back.
  const ReplayResult undo = undoRun(b.ctx, folder, *findRun(folder, {}));
  EXPECT_EQ(undo.refusal, Refusal::None);
  const std::vector<std::string> start = kwFiles(40);
  EXPECT_EQ(b.files(), std::set<std::string>(start.begin(), start.end()));
}

TEST(RecordedRunsAgainstSim, ALineCutByHandIsLookedUpAndTheRunIsMarkedDamaged) {
  SimBatch b(kwFiles(3), {"--quiet"});
  const std::string folder = freshFolder("damaged");
  b.search("KW");
  ASSERT_EQ(renameCommand(b.ctx, replacing("KW", "X"), folder).totals.succeeded, 3u);
  // The line that said row 1 succeeded is cut.
  const std::string file = findRun(folder, {})->file;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t done = text.find("{\"type\":\"done\",\"row\":1");
  ASSERT_NE(done, std::string::npos);
  text.erase(done + 10, text.find('\n', done) - done - 10);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  const RecordedRun run = *findRun(folder, {});
  EXPECT_TRUE(run.damaged());
  EXPECT_EQ(run.totals().unknown, 1u);
  const ReplayResult undo = undoRun(b.ctx, folder, run);
  EXPECT_FALSE(undo.damagedRecord);  // no row is missing: the one the line spoke of was looked up
  EXPECT_EQ(undo.run.totals.succeeded, 3u);  // row 1 was looked up, found renamed, and undone
  const std::vector<std::string> start = kwFiles(3);
  EXPECT_EQ(b.files(), std::set<std::string>(start.begin(), start.end()));
}

TEST(RecordedRunsAgainstSim, ARunIsOnlyEverActedOnByItsOwnAccountAndService) {
  SimBatch b(kwFiles(2), {"--quiet", "--account", "bob:pw"});
  const std::string folder = freshFolder("owner");
  b.state.sessionValues.userName = "demo";
  b.search("KW");
  ASSERT_EQ(renameCommand(b.ctx, replacing("KW", "X"), folder).totals.succeeded, 2u);
  b.state.sessionValues.userName = "bob";  // the next login is another account's
  const size_t requestsBefore = b.sim.requests().size();
  const RecordedRun run = *findRun(folder, {});
  for (const auto& replay :
       {std::function<ReplayResult()>([&] { return undoRun(b.ctx, folder, run); }),
        std::function<ReplayResult()>([&] { return retryRun(b.ctx, folder, run); })}) {
    const ReplayResult refused = replay();
    EXPECT_EQ(refused.refusal, Refusal::OtherAccount);
  }
  EXPECT_EQ(b.sim.requests().size(), requestsBefore);
  // A record whose header names another file is never used.
  std::filesystem::copy_file(run.file, folder + "/forged.jsonl");
  const std::optional<RecordedRun> forged = findRun(folder, "forged");
  ASSERT_TRUE(forged);
  EXPECT_TRUE(forged->foreignId);
  b.state.sessionValues.userName = run.header.account;
  EXPECT_EQ(undoRun(b.ctx, folder, *forged).refusal, Refusal::ForeignId);
  EXPECT_EQ(b.sim.requests().size(), requestsBefore);
}

}  // namespace
}  // namespace netdisk::testing
