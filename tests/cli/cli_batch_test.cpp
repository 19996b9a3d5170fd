// netdisk-batch-cli's batch subcommands, in process, against netdisk-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "batch_cli.h"

namespace netdisk {
namespace {

using testing::cookieFileFor;
using testing::SimProcess;

// Of five files, zz.txt and x.txt hold no "ab", so only three rows come back.
TEST_F(BatchCli, JsonRowsFollowTheContractInListOrder) {
  start({"/c/ab1.txt", "/c/AB2.txt", "/c/ab_tmp.txt", "/c/zz.txt", "/c/x.txt"});
  const CliRun r = run({"insert", "ab", "--text", "-", "--before", "--exclude", "tmp", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<nlohmann::json> rows = r.jsonRows();
  ASSERT_EQ(rows.size(), 3u) << r.out;
  // Rows come in list order, so each row's "row" field equals its position in the output.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["row"], i);
  // Keyed by path, so the checks below do not depend on which position a file landed in.
  std::map<std::string, nlohmann::json> byPath;
  for (const auto& row : rows) byPath[row["path"]] = row;
  EXPECT_EQ(byPath["/c/AB2.txt"]["newName"], "-AB2.txt");
  EXPECT_EQ(byPath["/c/AB2.txt"]["status"], "success");
  EXPECT_EQ(byPath["/c/AB2.txt"]["check"], "ok");
  EXPECT_TRUE(byPath["/c/AB2.txt"]["errno"].is_null());
  EXPECT_EQ(byPath["/c/ab_tmp.txt"]["status"], "skipped");
  EXPECT_EQ(byPath["/c/ab_tmp.txt"]["check"], "excluded");
  EXPECT_EQ(byPath["/c/ab_tmp.txt"]["newName"], "ab_tmp.txt");
  EXPECT_EQ(byPath["/c/ab_tmp.txt"]["reason"], "排除");
  // Only the two renamed files change on the simulator. The excluded file and the non-matching
  // files keep their names.
  EXPECT_EQ(files(), (std::set<std::string>{"/c/-ab1.txt", "/c/-AB2.txt", "/c/ab_tmp.txt",
                                            "/c/zz.txt", "/c/x.txt"}));
}

TEST_F(BatchCli, ADryRunPrintsThePlanAndSendsNoFileManagerRequest) {
  start({"/c/KW a.txt", "/c/KW b.txt", "/c/X b.txt"});
  // Each command runs dry with --json. Each must report the two KW rows and leave the file manager
  // untouched.
  for (const char* command : {"replace", "delete"}) {
    // Comparing with std::string compares the text, not the pointer.
    const CliRun r = command == std::string("replace")
                         ? run({"replace", "KW", "--with", "X", "--dry-run", "--json"})
                         : run({"delete", "KW", "--dry-run", "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::multiset<std::string> statuses;
    for (const auto& row : r.jsonRows()) statuses.insert(row["status"]);
    // statuses is a multiset, so its size counts rows, not distinct statuses: two KW files give
    // two rows.
    EXPECT_EQ(statuses.size(), 2u) << command;
    EXPECT_EQ(fileManagerRequests(), 0) << command;
  }
  // Without --json, each plan row is a tab-separated line holding the new name, the path, the
  // status word and an empty reason.
  const CliRun tabs = run({"replace", "KW", "--with", "X", "--dry-run"});
  // "X b.txt" is not listed: only the service can tell that the name is taken.
  EXPECT_EQ(tabs.lines(), (std::vector<std::string>{"X a.txt\t/c/KW a.txt\t等待\t",
                                                    "X b.txt\t/c/KW b.txt\t等待\t"}))
      << tabs.out;
  // All three files remain after the dry runs.
  EXPECT_EQ(files().size(), 3u);
}

TEST_F(BatchCli, PathsFromAFileAreTheSelection) {
  start({"/c/KW 1.txt", "/c/KW 2.txt", "/c/KW 3.txt"});
  const std::string list = sim->tempDir() + "/paths.txt";
  // One line ends in CRLF and one names a path the search never listed. KW 2 is still matched, so
  // the CR does not become part of the path.
  std::ofstream(list) << "/c/KW 2.txt\r\n/c/not listed.txt\n";
  // Only the selected row is renamed. The other two listed rows come back with check
  // "not-selected".
  const CliRun r = run({"affix", "KW", "--prefix", "P-", "--paths-from", list, "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/c/KW 1.txt", "/c/P-KW 2.txt", "/c/KW 3.txt"}));
  int notSelected = 0;
  for (const auto& row : r.jsonRows()) notSelected += row["check"] == "not-selected";
  EXPECT_EQ(notSelected, 2);
  // The line that names no listed row is counted, not silently dropped.
  EXPECT_NE(r.err.find("--paths-from: 1 line(s) name no listed row"), std::string::npos) << r.err;
}

TEST_F(BatchCli, ArgumentsThatCannotBeUsedAreUsageErrorsBeforeAnythingIsSent) {
  start({"/c/KW 1.txt"});
  const std::string big = sim->tempDir() + "/big.txt";
  // The comma expression creates the file and yields its path. resize_file then grows the file to
  // 17 MiB, past the 16 MiB limit.
  std::filesystem::resize_file((std::ofstream(big), big), 17u * 1024 * 1024);  // sparse
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"replace", "KW", "--with", "X", "--pages", ""}, "--pages"},
      {{"replace", "KW", "--with", "X", "--paths-from", sim->tempDir()}, "not a regular file"},
      {{"replace", "KW", "--with", "X", "--paths-from", "/dev/zero"}, "not a regular file"},
      {{"replace", "KW", "--with", "X", "--paths-from", big}, "larger than 16 MiB"},
      {{"search", "KW", "--pages", ""}, "--pages"},
  };
  // Each bad argument must exit 2 and name its problem on stderr.
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Every case stopped at argument checking, so no file-manager request was made and the one file
  // keeps its name.
  EXPECT_EQ(fileManagerRequests(), 0);
  EXPECT_EQ(files(), std::set<std::string>{"/c/KW 1.txt"});
}

TEST_F(BatchCli, ARowNeverSentIsSkippedWithItsReasonEvenWhenNothingIsSent) {
  // The only match is a folder, and folders are not deleted without --include-folders.
  start({"/KW/a.txt"});
  // --yes answers the confirmation, yet the folder row is never sent and the exit code is still 0.
  const CliRun r = run({"delete", "KW", "--yes", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<nlohmann::json> rows = r.jsonRows();
  ASSERT_EQ(rows.size(), 1u) << r.out;
  EXPECT_EQ(rows[0]["status"], "skipped");
  EXPECT_EQ(rows[0]["check"], "folder");
  // The reason quotes the "include folders" option that was not chosen.
  EXPECT_EQ(rows[0]["reason"], "文件夹（未选“包括文件夹”）");
  EXPECT_EQ(fileManagerRequests(), 0);
}

TEST_F(BatchCli, DeleteLeavesFoldersUnlessIncludedAndNeedsYes) {
  start({"/KW/a.txt", "/d/KW b.txt"});
  // Without --yes, delete exits 2 and sends nothing.
  EXPECT_EQ(run({"delete", "KW"}).code, 2);
  EXPECT_EQ(fileManagerRequests(), 0);
  const CliRun files1 = run({"delete", "KW", "--yes", "--json"});
  EXPECT_EQ(files1.code, 0) << files1.err;
  // Only /d/KW b.txt is gone. The folder /KW stays, and its file with it.
  EXPECT_EQ(files(), std::set<std::string>{"/KW/a.txt"});
  bool folderSkipped = false;
  for (const auto& row : files1.jsonRows())
    folderSkipped = folderSkipped || (row["check"] == "folder" && row["status"] == "skipped");
  EXPECT_TRUE(folderSkipped);
  // With --include-folders the KW folder is deleted too, taking a.txt along, and nothing is left.
  EXPECT_EQ(run({"delete", "KW", "--yes", "--include-folders"}).code, 0);
  EXPECT_TRUE(files().empty());
}

TEST_F(BatchCli, AFailedRowExitsOneAndSaysWhy) {
  start({"/c/KW.txt", "/c/X.txt"});
  // X.txt already exists, so the only row fails. The run exits 1 and the reason column says why.
  const CliRun r = run({"replace", "KW", "--with", "X", "--per-task", "2"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.lines(), std::vector<std::string>{"X.txt\t/c/KW.txt\t失败\t同名文件已存在"});
}

TEST_F(BatchCli, ATabOrLineBreakInANameStaysInItsRow) {
  // One folder name holds a tab and a line break, and one file name holds a tab.
  start({"/c\ta\nb/KW.txt", "/c/KW\tx.txt"});
  const CliRun r = run({"affix", "KW", "--suffix", "_v2"});
  // A tab or line break inside a path or name is printed as backslash-t or backslash-n, so each
  // row stays on one tab-separated line.
  EXPECT_EQ(r.code, 0) << r.err;
  // A new name with a tab is one the service refuses: that row is skipped, not sent.
  EXPECT_EQ(r.lines(), (std::vector<std::string>{
                           "KW_v2.txt\t/c\\ta\\nb/KW.txt\t成功\t",
                           "KW\\tx_v2.txt\t/c/KW\\tx.txt\t跳过\t新文件名含有不允许的字符"}));
}

TEST_F(BatchCli, AnExpiredLoginExitsThreeAndTheRestIsSkippedWithItsErrno) {
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back("/e/KW " + std::to_string(i) + ".txt");
  // --expire-session-after 9 makes the simulator end the login partway through the ten single-file
  // tasks.
  start(paths, {"--expire-session-after", "9"});
  const CliRun r = run({"replace", "KW", "--with", "X", "--json", "--per-task", "1"});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("the login expired"), std::string::npos) << r.err;
  const std::vector<nlohmann::json> rows = r.jsonRows();
  // Every planned row is still printed, and the rows left after the expiry are skipped with errno
  // -6.
  EXPECT_EQ(rows.size(), 10u);
  int skipped = 0;
  for (const auto& row : rows) skipped += row["status"] == "skipped" && row["errno"] == -6;
  EXPECT_GT(skipped, 0);
}

TEST_F(BatchCli, AVerificationExitsFour) {
  // --verify-deletes makes the simulator demand a security verification on delete. The run exits 4
  // and the file stays.
  start({"/v/KW.txt"}, {"--verify-deletes"});
  const CliRun r = run({"delete", "KW", "--yes"});
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(r.err.find("security verification"), std::string::npos) << r.err;
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(BatchCli, HistoryUndoAndExportWorkFromTheJournal) {
  start({"/h/KW a.txt", "/h/KW b.txt", "/h/X b.txt"});
  EXPECT_EQ(run({"replace", "KW", "--with", "X"}).code, 1);  // X b.txt is taken
  const CliRun history = run({"history", "--json"});
  EXPECT_EQ(history.code, 0) << history.err;
  const std::vector<nlohmann::json> runs = history.jsonRows();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0]["id"].is_string());
  // The start time is checked only for its length of 20 characters.
  EXPECT_EQ(runs[0]["started"].get<std::string>().size(), 20u);
  EXPECT_EQ(runs[0]["operation"], "rename");
  EXPECT_EQ(runs[0]["total"], 2);
  EXPECT_EQ(runs[0]["success"], 1);
  EXPECT_EQ(runs[0]["failed"], 1);
  EXPECT_EQ(runs[0]["ended"], true);

  const CliRun csv = run({"export", runs[0]["id"].get<std::string>()});
  EXPECT_EQ(csv.code, 0);
  // The export starts with a UTF-8 byte-order mark and a header line ending in CRLF. rfind(..., 0)
  // == 0 tests for that prefix.
  EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBF文件名,新文件名,路径,状态,错误号,原因\r\n", 0), 0u);
  // The failed row carries errno -8 next to its reason.
  EXPECT_NE(csv.out.find("KW b.txt,X b.txt,/h/KW b.txt,失败,-8,同名文件已存在"), std::string::npos)
      << csv.out;

  // Undo leaves a row alone that the run never renamed: only the one that was.
  const CliRun undo = run({"undo", "--json"});
  EXPECT_EQ(undo.code, 0) << undo.err;
  // Undo has one row, because the failed KW b.txt is left out.
  EXPECT_EQ(undo.jsonRows().size(), 1u);
  EXPECT_EQ(files(), (std::set<std::string>{"/h/KW a.txt", "/h/KW b.txt", "/h/X b.txt"}));
  // History now lists two runs: the rename and its undo.
  EXPECT_EQ(run({"history"}).lines().size(), 2u);

  // Nothing was interrupted: resume says so and changes nothing.
  const CliRun resume = run({"resume"});
  EXPECT_EQ(resume.code, 0);
  EXPECT_NE(resume.err.find("no interrupted run"), std::string::npos) << resume.err;
  // An unknown run id is a usage error.
  EXPECT_EQ(run({"undo", "no-such-run"}).code, 2);

  // A delete is undone from the recycle bin; each row says where its file is afterwards.
  EXPECT_EQ(run({"delete", "KW", "--yes"}).code, 0);
  // Both KW files are deleted. X b.txt does not hold KW and stays.
  EXPECT_EQ(files(), (std::set<std::string>{"/h/X b.txt"}));
  const CliRun restored = run({"undo", "--json"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/h/KW a.txt", "/h/KW b.txt", "/h/X b.txt"}));
  std::set<std::string> after;
  // Each restored row's "after" field gives the path the file is back at.
  for (const auto& row : restored.jsonRows()) after.insert(row["after"].get<std::string>());
  EXPECT_EQ(after, (std::set<std::string>{"/h/KW a.txt", "/h/KW b.txt"}));
}

TEST_F(BatchCli, WithoutARecordNothingIsSentAndTheExitCodeIsFive) {
  start({"/c/KW 1.txt"});
  // The state folder cannot be made: a file stands where a folder should be.
  const std::string blocked = sim->tempDir() + "/blocked";
  // A plain file at this path stops the state folder from being made under it.
  std::ofstream(blocked) << "a file";
  setenv("XDG_STATE_HOME", blocked.c_str(), 1);
  const CliRun r = run({"replace", "KW", "--with", "X", "--json"});
  // When the record cannot be written the exit code is 5, yet the one planned row is still printed
  // as skipped.
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_NE(r.err.find("the run's record could not be written in " + blocked), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
  EXPECT_EQ(fileManagerRequests(), 0);
  ASSERT_EQ(r.jsonRows().size(), 1u);
  EXPECT_EQ(r.jsonRows()[0]["status"], "skipped");
  EXPECT_EQ(files(), std::set<std::string>{"/c/KW 1.txt"});
}

TEST_F(BatchCli, HistoryCountsEveryRowOfARun) {
  // The task never ends and the file stays as it was: its row is unknown, and counted so.
  start({"/n/KW 1.txt", "/n/KW 2.txt", "/n/KW 3.txt"}, {"--task-never-ends"});
  const std::string list = sim->tempDir() + "/paths.txt";
  std::ofstream(list) << "/n/KW 1.txt\n";
  // Only KW 1 is selected, and its task never ends, so its row stays unknown and the run exits 1.
  const CliRun replaced = run({"replace", "KW", "--with", "X", "--paths-from", list, "--json"});
  EXPECT_EQ(replaced.code, 1);
  EXPECT_NE(replaced.err.find("1 row(s) whose outcome is unknown: retry looks them up"),
            std::string::npos)
      << replaced.err;
  // The lookups saw the file as it was: the row says so, and stays unknown (the task may come).
  ASSERT_EQ(replaced.jsonRows().size(), 3u);
  EXPECT_EQ(replaced.jsonRows()[0]["status"], "unknown");
  EXPECT_EQ(replaced.jsonRows()[0]["reason"],
            "未收到结果，核对网盘时尚未完成（重试或继续时会先核对）");
  const std::vector<std::string> lines = run({"history"}).lines();
  ASSERT_EQ(lines.size(), 1u);
  std::vector<std::string> fields;
  std::istringstream line(lines[0]);
  // Splits the history line on tabs into its fields.
  for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 11u) << lines[0];
  // kind, rows, successes, failures, unknown, skipped, state
  EXPECT_EQ(std::vector<std::string>(fields.begin() + 2, fields.begin() + 9),
            (std::vector<std::string>{"replace", "3", "0", "0", "1", "2", "ended"}))
      << lines[0];
}

TEST_F(BatchCli, ARunBelongsToItsAccountAndAForeignOrDamagedRecordIsSaidSo) {
  // The simulator also knows a second account, bob. Runs made with demo's cookie file belong to
  // demo.
  start({"/o/KW 1.txt", "/o/KW 2.txt"}, {"--account", "bob:pw"});
  const std::string demo = cookieFile;
  const std::string bob = testing::cookieFileFor(*sim, "bob", "pw");
  EXPECT_EQ(run({"replace", "KW", "--with", "X"}).code, 0);
  const CliRun history = run({"history", "--json"});
  const std::vector<nlohmann::json> runs = history.jsonRows();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["account"], "demo");
  EXPECT_EQ(runs[0]["host"], sim->baseUrl());
  EXPECT_EQ(runs[0]["damaged"], false);

  // Bob may not undo demo's run: nothing is sent.
  const int sentBefore = fileManagerRequests();
  // With bob's cookie file, undo and retry of demo's run exit 2 and resume exits 0. None of them
  // sends a file-manager request.
  cookieFile = bob;
  for (const char* command : {"undo", "retry", "resume"}) {
    const CliRun refused = run({command, runs[0]["id"].get<std::string>()});
    EXPECT_EQ(refused.code, command == std::string("resume") ? 0 : 2) << command << refused.err;
  }
  const CliRun undo = run({"undo"});
  EXPECT_EQ(undo.code, 2) << undo.err;
  EXPECT_NE(undo.err.find("“demo”"), std::string::npos) << undo.err;
  EXPECT_EQ(fileManagerRequests(), sentBefore);
  EXPECT_EQ(files(), (std::set<std::string>{"/o/X 1.txt", "/o/X 2.txt"}));

  // A last line a crash cut short is a write interrupted, not damage: the run reads as ended.
  cookieFile = demo;
  // The record is one JSON object per line, in runs/<id>.jsonl under the state folder.
  const std::string journal = std::string(std::getenv("XDG_STATE_HOME")) + "/netdisk-batch/runs/" +
                              runs[0]["id"].get<std::string>() + ".jsonl";
  std::string whole;
  {
    std::ifstream in(journal, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Appends an unfinished line with no newline, as a write cut off by a crash would leave it.
  std::ofstream(journal, std::ios::app) << "{\"type\":\"do";
  EXPECT_EQ(run({"history", "--json"}).jsonRows()[0]["state"], "ended");
  EXPECT_NE(run({"history"}).out.find("\tended\t"), std::string::npos);

  // A damaged line once every row is settled is counted, and the run still reads as ended.
  std::string damagedLine = whole;
  // Inserts a broken line just before the end record, after every row line.
  damagedLine.insert(damagedLine.find("{\"type\":\"end\""), "{\"type\":\"se\n");
  std::ofstream(journal, std::ios::binary | std::ios::trunc) << damagedLine;
  const nlohmann::json counted = run({"history", "--json"}).jsonRows()[0];
  EXPECT_EQ(counted["damagedLines"], 1);
  EXPECT_EQ(counted["state"], "ended");

  // A plan row lost from the record is damage: said so, and its undo exits 1 after doing what
  // it can.
  const std::size_t second = whole.find("{\"type\":\"row\",\"row\":1");
  ASSERT_NE(second, std::string::npos);
  whole.erase(second, whole.find('\n', second) + 1 - second);
  std::ofstream(journal, std::ios::binary | std::ios::trunc) << whole;
  EXPECT_EQ(run({"history", "--json"}).jsonRows()[0]["damaged"], true);
  EXPECT_NE(run({"history"}).out.find("\tdamaged\t"), std::string::npos);
  const CliRun damaged = run({"undo"});
  EXPECT_EQ(damaged.code, 1) << damaged.err;
  EXPECT_NE(damaged.err.find("is damaged"), std::string::npos) << damaged.err;
  // Undo takes back only what the record still holds: X 1 returns to KW 1, and X 2 stays renamed.
  EXPECT_EQ(files(), (std::set<std::string>{"/o/KW 1.txt", "/o/X 2.txt"}));
}

TEST_F(BatchCli, RenameByAChainOfRulesWithFilters) {
  start({"/tv/Show.720p.E1.MKV", "/tv/Show.720p.E2.mp4", "/tv/Show.720p.srt", "/tv/Show dir/x.txt",
         "/tv/other.txt"});
  // Strip ".720p", number the episodes, lower-case, only .mkv and .mp4 files.
  const CliRun r =
      run({"rename", "Show", "--regex", "\\.720p(\\.E\\d)?", "--to", " S01E${padding=2}", "--case",
           "lower", "--ext", "mkv,MP4", "--only", "files", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(files(),
            (std::set<std::string>{"/tv/show s01e01.MKV", "/tv/show s01e02.mp4",
                                   "/tv/Show.720p.srt", "/tv/Show dir/x.txt", "/tv/other.txt"}));
  std::map<std::string, std::string> checks;
  for (const auto& row : r.jsonRows()) checks[row["path"]] = row["check"];
  EXPECT_EQ(checks["/tv/Show.720p.srt"], "filtered");
  // The folder "Show dir" is listed but filtered out by --only files.
  EXPECT_EQ(checks["/tv/Show dir"], "filtered");
  // The record keeps the chain: history says it, undo takes it back.
  const CliRun history = run({"history", "--json"});
  // History records a chained rename with the kind "rules".
  EXPECT_EQ(history.jsonRows()[0]["kind"], "rules");
  EXPECT_EQ(run({"undo"}).code, 0);
  // Undo brings the first episode's original name back.
  EXPECT_EQ(files().count("/tv/Show.720p.E1.MKV"), 1u);
}

TEST_F(BatchCli, RulesFromAFileAndARenameTable) {
  start({"/t/KW a.txt", "/t/KW b.txt", "/t/KW c.txt"});
  const std::string rules = sim->tempDir() + "/rules.json";
  // The rules apply in order: first "KW " is removed, then a counter starting at 7 is put in
  // front, giving 7, 8 and 9 in list order.
  std::ofstream(rules) << R"([{"rule":"replace","find":"KW ","with":""},)"
                          R"({"rule":"affix","prefix":"${start=7} "}])";
  EXPECT_EQ(run({"rename", "KW", "--rules", rules}).code, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"/t/7 a.txt", "/t/8 b.txt", "/t/9 c.txt"}));

  // Calling start() again gives a fresh simulator with new files and a new state folder.
  start({"/t/KW a.txt", "/t/KW b.txt"});
  const std::string table = sim->tempDir() + "/table.csv";
  // A CSV of path and new name with a header line. The second data line names a path the search
  // did not list.
  std::ofstream(table) << "path,new name\n/t/KW a.txt,甲.txt\n/t/elsewhere.txt,x.txt\n";
  const CliRun mapped = run({"rename", "KW", "--mapping", table, "--json"});
  EXPECT_EQ(mapped.code, 0) << mapped.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/t/甲.txt", "/t/KW b.txt"}));
  EXPECT_NE(mapped.err.find("--mapping: 1 row(s) name a path the search did not list"),
            std::string::npos)
      << mapped.err;
  for (const auto& row : mapped.jsonRows()) {
    if (row["path"] == "/t/KW b.txt") {
      // A listed path the table does not mention keeps its name, with check "unchanged".
      EXPECT_EQ(row["check"], "unchanged");
    }
  }
}

TEST_F(BatchCli, ARuleThatCannotBeUsedIsAUsageErrorThatNamesTheProblem) {
  start({"/u/KW.txt"});
  const std::string badRules = sim->tempDir() + "/bad.json";
  // The second rule is a regex with no pattern, so the error names rule 2.
  std::ofstream(badRules) << R"([{"rule":"case","to":"lower"},{"rule":"regex","to":"x"}])";
  const std::string twice = sim->tempDir() + "/twice.csv";
  std::ofstream(twice) << "/u/KW.txt,a\n/u/KW.txt,b\n";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"rename", "KW", "--regex", "(KW", "--to", "x"},
       "rule 1: the pattern does not compile at character 4"},
      {{"rename", "KW", "--regex", "(K)W", "--to", "$2"}, "names group $2, the pattern has 1"},
      {{"rename", "KW", "--regex", "KW", "--to", "${start=a}"}, "counter part"},
      {{"rename", "KW", "--regex", "KW"}, "--regex and --to go together"},
      {{"rename", "KW", "--case", "camel"}, "'camel' is not one of lower, upper, title"},
      {{"rename", "KW"}, "give a rule"},
      {{"rename", "KW", "--rules", badRules}, "rule 2: 'pattern' is missing"},
      {{"rename", "KW", "--mapping", twice}, "line 2: the path '/u/KW.txt' is given twice"},
      {{"delete", "KW", "--yes", "--only", "dirs"}, "'dirs' is not one of files, folders"},
      {{"replace", "KW", "--with", "x", "--ext", ","}, "--ext: give extensions"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.says << ": " << r.err;
    // Each error must name its problem: the rule's number, the option, or the file's line.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Nothing was listed nor sent.
  EXPECT_TRUE(sim->requests().empty());
}

}  // namespace
}  // namespace netdisk
