// The journal of a run: what is written, what can be read back after a crash, its permissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "batch/replays.h"
#include "journal/run_export.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "support/filling_disk.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

std::string freshFolder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "/journal-" + name + "/state/runs";
  std::filesystem::remove_all(::testing::TempDir() + "/journal-" + name);
  return folder;
}

// Three rows of a rename: two to send, one the keyword does not match.
Batch threeRows() {
  Batch batch;
  batch.listing = Listing(gbk("报告"));
  std::vector<Text> newNames;
  std::uint64_t fsId = 100;
  for (const char* path : {"/a/报告1.txt", "/a/报告2.txt", "/a/x,\"y\".txt"}) {
    ListedFile row;
    row.path = gbk(path);
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.fsId = ++fsId;
    newNames.push_back(row.name + "_new");
    batch.listing.append(row);
  }
  batch.plan = planNames(batch.listing, newNames);
  batch.run = plannedRun(batch.plan);
  return batch;
}

RowOutcome outcome(RowStatus status, std::optional<int> errorNumber = {},
                   RowNote note = RowNote::None) {
  return {status, errorNumber, note};
}

RunHeader replaceHeader() {
  RunHeader header;
  header.account = gbk("张三");
  header.host = "https://pan.example";
  header.kind = RunKind::Replace;
  header.rename = replaceRequest(gbk("报告"), gbk("总结"));
  header.rename.perTask = 7;
  header.keyword = gbk("报告");
  return header;
}

TEST(Journal, WhatIsWrittenIsWhatIsReadBack) {
  const std::string folder = freshFolder("roundtrip");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  ASSERT_TRUE(journal) << why;
  journal->sending({0, 1});
  journal->task(300000000000007);
  journal->decided(0, outcome(RowStatus::Success));
  journal->decided(1, outcome(RowStatus::Failed, -8, RowNote::Refused));
  journal->end(RunEnd::Finished);
  EXPECT_FALSE(journal->failed());

  const std::optional<RecordedRun> run = readRun(journal->file());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->header.id, journal->id());
  EXPECT_EQ(run->header.account, gbk("张三"));
  EXPECT_EQ(run->header.host, "https://pan.example");
  EXPECT_EQ(run->header.kind, RunKind::Replace);
  ASSERT_EQ(run->header.rename.rules.size(), 1u);
  EXPECT_EQ(run->header.rename.rules[0].with, gbk("总结"));
  EXPECT_EQ(run->header.rename.perTask, 7);
  EXPECT_EQ(run->header.started.size(), 20u);  // 2026-12-12T22:25:00Z
  ASSERT_EQ(run->rows.size(), 3u);
  EXPECT_EQ(run->rows[0].path, gbk("/a/报告1.txt"));
  EXPECT_EQ(run->rows[0].newName, gbk("报告1.txt_new"));
  EXPECT_EQ(run->rows[0].fsId, 101u);
  EXPECT_EQ(run->rows[0].outcome->status, RowStatus::Success);
  EXPECT_EQ(run->rows[1].outcome->errorNumber, -8);
  EXPECT_EQ(run->rows[2].check, Check::NotMatching);
  // The task of the request is known for each of its rows, and as the run's last.
  EXPECT_EQ(run->rows[0].taskId, 300000000000007u);
  EXPECT_EQ(run->rows[1].taskId, 300000000000007u);
  EXPECT_EQ(run->rows[2].taskId, std::nullopt);
  EXPECT_EQ(run->lastTaskId, 300000000000007u);
  EXPECT_EQ(run->damagedLines, 0u);
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(run->totals().succeeded, 1u);
  EXPECT_EQ(run->totals().failed, 1u);
  EXPECT_EQ(run->totals().skipped, 1u);
}

TEST(Journal, OnlyItsOwnerCanReadIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "no mode bits: a file under the user's profile is the user's own";
#else
  const std::string folder = freshFolder("modes");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  ASSERT_TRUE(journal);
  namespace fs = std::filesystem;
  const auto mode = [](const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode(journal->file()), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode(folder), fs::perms::owner_all);
  EXPECT_EQ(mode(folder.substr(0, folder.rfind('/'))), fs::perms::owner_all);
#endif
}

// The record is written as bytes: lines end in LF alone on every platform, and read back whole.
TEST(Journal, LinesEndInLfAlone) {
  const std::string folder = freshFolder("binary");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  ASSERT_TRUE(journal) << why;
  journal->sending({0});
  journal->decided(0, outcome(RowStatus::Success));
  journal->end(RunEnd::Finished);
  std::ifstream in(journal->file(), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(whole.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 7);  // header, 3 rows, send, done, end
  const std::optional<RecordedRun> run = readRun(journal->file());
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(run->damagedLines, 0u);
  EXPECT_EQ(run->totals().succeeded, 1u);
}

TEST(Journal, ARunCutOffAtAnyByteIsReadAsFarAsItGot) {
  const std::string folder = freshFolder("cut");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  journal->sending({0});
  journal->decided(0, outcome(RowStatus::Success));
  journal->sending({1});
  std::ifstream in(journal->file(), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = folder + "/cut.jsonl";
  // Every length the file had while the run was written (the plan is whole before a run is
  // found): a cut is a write interrupted, never damage, and the row states never go backwards.
  const size_t firstSend = whole.find("{\"type\":\"send\"");
  const size_t secondSend = whole.find("{\"type\":\"send\"", firstSend + 1);
  for (size_t length = firstSend; length <= whole.size(); ++length) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    const std::optional<RecordedRun> run = readRun(cut);
    ASSERT_TRUE(run) << length;
    EXPECT_FALSE(run->ended());
    EXPECT_EQ(run->missingRows(), 0u) << length;
    EXPECT_EQ(run->damagedLines, 0u) << length;
    EXPECT_EQ(run->tornLine, whole[length - 1] != '\n') << length;
    ASSERT_EQ(run->rows.size(), 3u);
    if (run->rows[0].outcome) {
      EXPECT_EQ(run->rows[0].outcome->status, RowStatus::Success);
    }
    // A request goes out only once its line is whole: until then its row was never sent.
    const bool secondSent = length >= whole.find('\n', secondSend) + 1;
    EXPECT_EQ(run->rows[1].notSent(), !secondSent) << length;
    EXPECT_EQ(run->neverSent(), length < whole.find('\n', firstSend) + 1) << length;
  }
  const std::optional<RecordedRun> last = readRun(cut);
  EXPECT_EQ(last->rows[0].outcome->status, RowStatus::Success);
  EXPECT_TRUE(last->rows[1].outcomeUnknown());  // sent, no outcome
  EXPECT_FALSE(last->rows[2].notSent());        // not planned: never sent
  // A resumed run starts on a line of its own even after a cut-off line.
  std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 3);
  auto resumed = RunJournal::resume(*readRun(cut), {1}, why);
  resumed->decided(0, outcome(RowStatus::Success));
  resumed->end(RunEnd::Finished);
  const std::optional<RecordedRun> after = readRun(cut);
  EXPECT_EQ(after->rows[1].outcome->status, RowStatus::Success);
  EXPECT_TRUE(after->ended());
  // The cut line, followed by the resume's, is still a write interrupted, not damage.
  EXPECT_TRUE(after->tornLine);
  EXPECT_EQ(after->damagedLines, 0u);
}

TEST(Journal, ARowStoppedBeforeItsRequestWentOutIsSentByAResume) {
  // The send line is written before the request; a stop (or an expired login) that comes
  // before the request goes out records the row as not sent.
  const std::string folder = freshFolder("unsent");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  journal->sending({0, 1});
  journal->decided(0, outcome(RowStatus::Skipped, -6, RowNote::LoginExpired));
  journal->decided(1, outcome(RowStatus::Unknown, {}, RowNote::NoAnswer));
  journal->end(RunEnd::LoginExpired);
  const std::optional<RecordedRun> run = readRun(journal->file());
  EXPECT_TRUE(run->rows[0].notSent());
  EXPECT_FALSE(run->rows[0].outcomeUnknown());
  EXPECT_TRUE(run->rows[1].outcomeUnknown());
  EXPECT_FALSE(run->ended());
}

TEST(Journal, ADamagedLineIsCountedAndItsRowIsLookedUp) {
  const std::string folder = freshFolder("damaged");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  journal->sending({0});
  journal->decided(0, outcome(RowStatus::Success));
  journal->end(RunEnd::Finished);
  std::ifstream in(journal->file(), std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The user cuts the line that said row 0 went out.
  const size_t send = whole.find("{\"type\":\"send\"");
  whole.replace(send, whole.find('\n', send) - send, "{\"type\":\"se");
  const std::string damaged = folder + "/damaged.jsonl";
  std::ofstream(damaged, std::ios::binary) << whole;
  const std::optional<RecordedRun> run = readRun(damaged);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->damagedLines, 1u);
  EXPECT_EQ(run->rows[0].outcome->status, RowStatus::Success);
  // Row 1 has no outcome: it may have gone out in the lost line, so it is looked up first.
  EXPECT_TRUE(run->rows[1].outcomeUnknown());
  EXPECT_FALSE(run->rows[1].notSent());
}

TEST(Journal, RunsAreListedNewestFirstAndOnlyJournalFilesCount) {
  const std::string folder = freshFolder("list");
  std::string why;
  auto first = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  auto second = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  std::ofstream(folder + "/notes.txt") << "{\"type\":\"run\"}\n";
  std::ofstream(folder + "/empty.jsonl") << "";
  const std::vector<RecordedRun> runs = listRuns(folder);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].header.id, second->id());
  EXPECT_EQ(runs[1].header.id, first->id());
  EXPECT_TRUE(listRuns(folder + "/none").empty());
}

TEST(Journal, ExportIsCsvInTheProgramsLanguageWithAByteOrderMark) {
  const std::string folder = freshFolder("export");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  journal->sending({0, 1});
  journal->decided(0, outcome(RowStatus::Success));
  journal->decided(1, outcome(RowStatus::Failed, -8, RowNote::Refused));
  const std::string csv = exportCsv(*readRun(journal->file()));
  EXPECT_EQ(
      csv,
      "\xEF\xBB\xBF文件名,新文件名,路径,状态,错误号,原因\r\n"
      "报告1.txt,报告1.txt_new,/a/报告1.txt,成功,,\r\n"
      "报告2.txt,报告2.txt_new,/a/报告2.txt,失败,-8,同名文件已存在\r\n"
      "\"x,\"\"y\"\".txt\",\"x,\"\"y\"\".txt\",\"/a/x,\"\"y\"\".txt\",跳过,,名称不含查找内容\r\n");
}

TEST(Journal, ExportNeverHandsASpreadsheetAFormulaAndKeepsNamesWhole) {
  // Names come from whoever can put files in the account: a cell that would begin with a
  // formula's sign gets an apostrophe. A name GBK lacks is exported as the service sent it.
  Batch batch;
  for (const char* name : {"=HYPERLINK(1).txt", "+1.txt", "-2.txt", "@x.txt", "\tt.txt"}) {
    ListedFile row;
    row.name = name;
    row.path = std::string("/a/") + name;
    batch.listing.append(row);
  }
  ListedFile emoji;
  emoji.name = codepage::utf8ToGbk("smile😀.png");
  emoji.path = "/a/" + emoji.name;
  emoji.sentPath = "/a/smile😀.png";
  batch.listing.append(emoji, /*exact=*/false);
  batch.plan = planDelete(batch.listing, {});
  const std::string folder = freshFolder("export-guard");
  std::string why;
  RunHeader header;
  header.operation = Operation::Delete;
  auto journal = RunJournal::begin(folder, header, batch, why);
  ASSERT_TRUE(journal);
  const std::string csv = exportCsv(*readRun(journal->file()));
  for (const char* cell : {"'=HYPERLINK(1).txt,,/a/=HYPERLINK(1).txt", "'+1.txt,,/a/+1.txt",
                           "'-2.txt,,/a/-2.txt", "'@x.txt,,/a/@x.txt", "'\tt.txt,,/a/\tt.txt",
                           "smile😀.png,,/a/smile😀.png,跳过,,名称含无法表示的字符"})
    EXPECT_NE(csv.find(cell), std::string::npos) << cell << "\n" << csv;
}

}  // namespace
}  // namespace netdisk

namespace netdisk {
namespace {

std::string fileText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JournalRecovery, APlanThatDoesNotFitLeavesNoRunBehind) {
  const std::string folder = freshFolder("no-room");
  // The disk fills up in the middle of the plan's rows.
  testing::FillingDisk disk;
  disk.left = 700;
  std::string why;
  EXPECT_FALSE(RunJournal::begin(folder, replaceHeader(), threeRows(), why, disk));
  EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
  // Neither a run nor its unfinished draft is left: nothing could ever resume a part of it.
  EXPECT_TRUE(listRuns(folder).empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(JournalRecovery, ARunThatNeverSentIsNotInterrupted) {
  const std::string folder = freshFolder("never-sent");
  std::string why;
  {
    auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
    ASSERT_TRUE(journal) << why;
    journal->end(RunEnd::Stopped);  // stopped before its first request
  }
  const std::optional<RecordedRun> run = findRun(folder, {});
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->neverSent());
  EXPECT_EQ(run->state(), RunState::Unsent);
  EXPECT_FALSE(findRun(folder, {}, /*interruptedOnly=*/true));
}

TEST(JournalRecovery, DamageIsOnlyWhatLeavesRowsMissingOrUnsettled) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool damaged;
  };
  const std::vector<Case> cases = {
      {"a plan row lost",
       [](std::string& t) {
         const size_t row = t.find("{\"type\":\"row\",\"row\":1");
         t.erase(row, t.find('\n', row) + 1 - row);
       },
       true},
      {"fewer plan rows than the header counts",
       [](std::string& t) {
         const size_t row = t.find("{\"type\":\"row\",\"row\":2");
         t.erase(row, t.find('\n', row) + 1 - row);
       },
       true},
      {"a damaged line while a row is unsettled",
       [](std::string& t) {
         const size_t done = t.find("{\"type\":\"done\",\"row\":1");
         t.replace(done, t.find('\n', done) - done, "{\"type\":\"do");
       },
       true},
      {"a damaged line once every row is settled",
       [](std::string& t) {
         const size_t end = t.find("{\"type\":\"end\"");
         t.insert(end, "{\"type\":\"se\n");
       },
       false},
      {"a last line cut short", [](std::string& t) { t += "{\"type\":\"do"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = freshFolder("damage");
    std::string why;
    auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
    journal->sending({0, 1});
    journal->decided(0, outcome(RowStatus::Success));
    journal->decided(1, outcome(RowStatus::Failed, -8, RowNote::Refused));
    journal->end(RunEnd::Finished);
    std::string text = fileText(journal->file());
    c.change(text);
    std::ofstream(journal->file(), std::ios::binary | std::ios::trunc) << text;
    const std::optional<RecordedRun> run = readRun(journal->file());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->damaged(), c.damaged);
    EXPECT_EQ(run->state() == RunState::Damaged, c.damaged);
  }
}

TEST(JournalRecovery, ARunGivenUpIsNotOfferedUntilItIsResumed) {
  const std::string folder = freshFolder("given-up");
  std::string why;
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows(), why);
  journal->sending({0});
  journal.reset();  // killed
  ASSERT_TRUE(RunJournal::giveUp(*findRun(folder, {}), why)) << why;
  const std::optional<RecordedRun> givenUp = findRun(folder, {});
  EXPECT_EQ(givenUp->state(), RunState::GivenUp);
  EXPECT_TRUE(findRun(folder, {}, /*interruptedOnly=*/true));  // resume by itself still takes it
  auto resumed = RunJournal::resume(*givenUp, {0}, why);
  resumed.reset();
  EXPECT_EQ(findRun(folder, {})->state(), RunState::Interrupted);
}

}  // namespace
}  // namespace netdisk
