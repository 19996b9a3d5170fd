// The command line after a crash, a full disk or a closed stream: what it refuses, what it
// records, and that undo takes back each run once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch_cli.h"
#include "cli_process.h"

namespace netdisk {
namespace {

using namespace std::chrono_literals;

TEST_F(BatchCli, AnUndoThatWouldDeleteAsksLikeADeleteAndARunIsUndoneOnce) {
  start({"/d/KW 1.txt", "/d/KW 2.txt", "/d/other.txt"});
  const std::set<std::string> start = files();
  ASSERT_EQ(run({"delete", "KW", "--yes"}).code, 0);
  const CliRun restore = run({"undo"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  EXPECT_EQ(files(), start);

  // The delete is undone: a second undo takes the newest run not yet undone that is not itself
  // an undo, and there is none; the restore would delete again, and is undone only by name.
  const CliRun again = run({"undo"});
  EXPECT_EQ(again.code, 2) << again.err;
  EXPECT_NE(again.err.find("no run left to undo"), std::string::npos) << again.err;
  const std::vector<nlohmann::json> runs = run({"history", "--json"}).jsonRows();
  ASSERT_EQ(runs.size(), 2u);
  const std::string undoId = runs[0]["id"], deleteId = runs[1]["id"];
  EXPECT_EQ(runs[1]["undoneBy"], undoId);
  const CliRun twice = run({"undo", deleteId});
  EXPECT_EQ(twice.code, 2) << twice.err;
  EXPECT_NE(twice.err.find(undoId), std::string::npos) << twice.err;
  const CliRun unasked = run({"undo", undoId});
  EXPECT_EQ(unasked.code, 2) << unasked.err;
  EXPECT_NE(unasked.err.find("without --yes"), std::string::npos) << unasked.err;
  EXPECT_EQ(files(), start);
  EXPECT_EQ(fileManagerRequests(), 1);  // the delete alone

  const CliRun redo = run({"undo", undoId, "--yes"});
  EXPECT_EQ(redo.code, 0) << redo.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/d/other.txt"}));
}

TEST_F(BatchCli, NothingIsAskedOfTheServiceBeforeTheCommandLineIsChecked) {
  start({"/e/KW 1.txt"});
  const std::filesystem::path withMark = sim->tempDir() + "/paths.txt";
  std::ofstream(withMark) << "\xEF\xBB\xBF/e/KW 1.txt\n";
  for (const auto& [args, code] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"search", ""}, 2},
           {{"replace", "", "--with", "x"}, 2},
           {{"replace", "KW", "--with", "x", "--paths-from", sim->tempDir()}, 2},
       }) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    sim->reset(/*keepSessions=*/true);
    const CliRun r = run(args);
    EXPECT_EQ(r.code, code) << r.err;
    EXPECT_TRUE(sim->requests().empty()) << sim->requests().dump();
  }
  // A byte order mark (as editors on Windows write one) hides neither the first path nor the
  // rules.
  const std::filesystem::path rules = sim->tempDir() + "/rules.json";
  std::ofstream(rules) << "\xEF\xBB\xBF[{\"rule\":\"replace\",\"find\":\"KW\",\"with\":\"Y\"}]";
  const CliRun ruled = run({"rename", "KW", "--rules", rules.string(), "--dry-run", "--json"});
  EXPECT_EQ(ruled.code, 0) << ruled.err;
  ASSERT_EQ(ruled.jsonRows().size(), 1u);
  EXPECT_EQ(ruled.jsonRows()[0]["newName"], "Y 1.txt");
  // A byte order mark before the first path does not hide it.
  const CliRun marked = run({"replace", "KW", "--with", "X", "--paths-from", withMark.string()});
  EXPECT_EQ(marked.code, 0) << marked.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/e/X 1.txt"}));
}

TEST_F(BatchCli, EveryRowSaysWhereItIsAfterTheRunFoldersRenamedIncluded) {
  start({"/j/KW/KW a.txt", "/j/KW/KW b.txt", "/j/KW/in/KW c.txt", "/j/KW d.txt", "/j/x.txt"});
  // Every "after" is a path the account holds (files and folders), and every row has one.
  const auto expectAfterInAccount = [&](const CliRun& r, std::size_t rows) {
    std::set<std::string> account = files();
    const nlohmann::json state = sim->state();
    for (const auto& folder : state["folders"]) account.insert(folder["path"].get<std::string>());
    const std::vector<nlohmann::json> printed = r.jsonRows();
    EXPECT_EQ(printed.size(), rows) << r.out;
    for (const auto& row : printed) {
      ASSERT_TRUE(row["after"].is_string()) << row.dump();
      EXPECT_TRUE(account.count(row["after"].get<std::string>())) << row.dump();
    }
  };
  const CliRun renamed = run({"replace", "KW", "--with", "X", "--json"});
  EXPECT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/j/X/X a.txt", "/j/X/X b.txt", "/j/X/in/X c.txt",
                                            "/j/X d.txt", "/j/x.txt"}));
  expectAfterInAccount(renamed, 5);  // the folder and the four files
  const CliRun undone = run({"undo", "--json"});
  EXPECT_EQ(undone.code, 0) << undone.err;
  expectAfterInAccount(undone, 5);
  EXPECT_EQ(files(), (std::set<std::string>{"/j/KW/KW a.txt", "/j/KW/KW b.txt", "/j/KW/in/KW c.txt",
                                            "/j/KW d.txt", "/j/x.txt"}));
}

class CliRecoveryProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<SimProcess>(
        SimProcess::withFiles({"/p/KW 1.txt", "/p/KW 2.txt"}, {"--quiet"}));
    cookies = cookieFileFor(*sim);
    state = sim->tempDir() + "/state";
  }
  std::vector<std::string> args(std::vector<std::string> command) const {
    std::vector<std::string> all = {"--web-host", sim->baseUrl(), "--cookies",
                                    cookies,      "--pace-scale", "0"};
    all.insert(all.end(), command.begin(), command.end());
    return all;
  }

  std::unique_ptr<SimProcess> sim;
  std::string cookies, state;
};

TEST_F(CliRecoveryProcess, AClosedStandardOutputNeverBecomesTheRecord) {
  cli::CliProcess cli(args({"replace", "KW", "--with", "X", "--json"}), sim->tempDir(),
                      {"XDG_STATE_HOME=" + state}, /*closedOutput=*/true);
  EXPECT_EQ(cli.waitForExit(30s), 0) << cli.err();
  EXPECT_EQ(sim->filePaths(), (std::vector<std::string>{"/p/X 1.txt", "/p/X 2.txt"}));
  // The record holds its own lines only, every one of them readable.
  int records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(state + "/netdisk-batch/runs")) {
    ++records;
    const CliRun record{0, cli::fileText(entry.path().string()), {}};
    for (const std::string& line : record.lines()) {
      if (line.empty()) continue;
      const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
      ASSERT_FALSE(parsed.is_discarded()) << line;
      EXPECT_TRUE(parsed.contains("type")) << line;
    }
  }
  EXPECT_EQ(records, 1);
}

TEST_F(CliRecoveryProcess, WithoutAHomeFolderNothingRunsUnrecorded) {
  cli::CliProcess cli(args({"replace", "KW", "--with", "X"}), sim->tempDir(),
                      {"HOME=", "XDG_STATE_HOME="});
  EXPECT_EQ(cli.waitForExit(30s), 5) << cli.err();
  EXPECT_NE(cli.err().find("HOME"), std::string::npos) << cli.err();
  EXPECT_TRUE(sim->requests().empty());
}

}  // namespace
}  // namespace netdisk
