// Moves and copies into place against netdisk-sim: the account as moved, the folders made and
// recorded, names taken resolved, lost answers, and the undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/cli_in_process.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// Each test calls start first. start launches a netdisk-sim with the given files and writes a
// cookie file for it. It also points the state folder into the simulator's temp dir, so run
// records can be read back. run, files, folders and newestRecord all dereference sim, so they need
// start to have run.
class PlaceCli : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& files, std::vector<std::string> args = {}) {
    // args is taken by value, so extra simulator flags from the caller are kept and these two are
    // appended after them.
    args.insert(args.end(), {"--task-steps", "0", "--quiet"});
    sim = std::make_unique<SimProcess>(SimProcess::withFiles(files, args));
    cookies = cookieFileFor(*sim);
    // The third argument 1 overwrites any existing value. The CLI runs in this process, so its run
    // records go under the simulator's temp dir.
    setenv("XDG_STATE_HOME", (sim->tempDir() + "/state").c_str(), 1);
  }

  CliRun run(const std::vector<std::string>& args) { return runCliAgainst(*sim, cookies, args); }

  // Paths are returned as a set, so comparisons ignore listing order.
  std::set<std::string> files() const {
    const std::vector<std::string> all = sim->filePaths();
    return {all.begin(), all.end()};
  }
  std::set<std::string> folders() const {
    std::set<std::string> all;
    const nlohmann::json state = sim->state();
    // Folder paths are read from the "folders" array of the simulator's state JSON.
    for (const auto& folder : state["folders"]) all.insert(folder["path"].get<std::string>());
    return all;
  }
  // The lines of the newest run's record.
  std::vector<nlohmann::json> newestRecord() const {
    // The newest record is taken to be the greatest path, which holds when run file names sort in
    // creation order. At least one run must already be recorded.
    std::set<std::filesystem::path> runs;
    for (const auto& entry :
         std::filesystem::directory_iterator(sim->tempDir() + "/state/netdisk-batch/runs"))
      runs.insert(entry.path());
    std::vector<nlohmann::json> lines;
    std::ifstream in(*runs.rbegin());
    // Each record line is parsed as JSON, and a malformed line throws.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::unique_ptr<SimProcess> sim;
  std::string cookies;
};

TEST_F(PlaceCli, MoveByExtensionMakesTheFoldersFirstAndTheUndoKeepsThem) {
  // The empty pattern with --in /收 and --only files takes the files below /收, including
  // /收/子/c.txt. It leaves /其他 alone.
  start(
      {"/收/a.txt", "/收/b.JPG", "/收/子/c.txt", "/收/无后缀", "/其他/d.txt", "/整理/txt/old.txt"});
  const CliRun moved =
      run({"move", "", "--in", "/收", "--only", "files", "--dest", "/整理/${ext}"});
  ASSERT_EQ(moved.code, 0) << moved.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/其他/d.txt", "/整理/jpg/b.JPG", "/整理/txt/a.txt",
                                            "/整理/txt/c.txt", "/整理/txt/old.txt",
                                            "/整理/无扩展名/无后缀"}));
  // The folders made are recorded, each once, parents first; /整理/txt was there already.
  std::vector<std::string> made;
  // Only "folder" lines are kept, in the order the record holds them.
  for (const nlohmann::json& line : newestRecord())
    if (line["type"] == "folder") made.push_back(line["path"]);
  EXPECT_EQ(made, (std::vector<std::string>{"/整理/jpg", "/整理/无扩展名"}));

  const CliRun undone = run({"undo"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(files(), (std::set<std::string>{"/收/a.txt", "/收/b.JPG", "/收/子/c.txt", "/收/无后缀",
                                            "/其他/d.txt", "/整理/txt/old.txt"}));
  EXPECT_TRUE(folders().count("/整理/jpg"));
  // The undo moves each file back but deletes no folder; it lists the folders it leaves in its
  // error output.
  EXPECT_NE(undone.err.find("the folders the run made stay: /整理/jpg /整理/无扩展名"),
            std::string::npos)
      << undone.err;
}

TEST_F(PlaceCli, ACopyLeavesTheFilesAndItsUndoDeletesOnlyTheCopies) {
  start({"/文档/报告.docx", "/文档/计划.docx", "/备份/"});
  const nlohmann::json before = sim->state();
  // The bare word docx is the pattern, matching both documents in /文档; the empty /备份/ is the
  // destination.
  const CliRun copied = run({"copy", "docx", "--dest", "/备份", "--json"});
  ASSERT_EQ(copied.code, 0) << copied.err;
  const std::set<std::string> both = {"/备份/报告.docx", "/备份/计划.docx", "/文档/报告.docx",
                                      "/文档/计划.docx"};
  ASSERT_EQ(files(), both);
  for (const nlohmann::json& row : copied.jsonRows()) {
    EXPECT_EQ(row["dest"], "/备份");
    EXPECT_EQ(row["status"], "success");
  }
  // The undo deletes: it asks as a delete does.
  const CliRun refused = run({"undo"});
  // Because the undo of a copy deletes, it needs --yes like a delete does. Without it the undo
  // exits 2 and changes nothing.
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(files(), both);
  const CliRun undone = run({"undo", "--yes"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  const nlohmann::json after = sim->state();
  // The files arrays are compared whole, fs ids included, so the originals were not touched by
  // either the copy or its undo.
  EXPECT_EQ(after["files"], before["files"]);  // the originals, ids and all
  std::set<std::string> binned;
  for (const auto& entry : after["recycle"]) binned.insert(entry["path"].get<std::string>());
  // Only the two copies end up in the recycle list.
  EXPECT_EQ(binned, (std::set<std::string>{"/备份/报告.docx", "/备份/计划.docx"}));
}

TEST_F(PlaceCli, ATakenNameIsSkippedOrNumbered) {
  const std::vector<std::string> start_files = {"/一/a.txt", "/二/A.TXT", "/三/a.txt", "/到/a.txt",
                                                "/到/a (1).txt"};
  start(start_files);
  const CliRun skipped = run({"move", "a.txt", "--dest", "/到", "--json"});
  EXPECT_EQ(skipped.code, 0) << skipped.err;
  // /一/a.txt, /二/A.TXT and /三/a.txt would all land on a.txt in /到, which already holds a.txt. Each
  // is marked duplicate, and nothing moves.
  for (const nlohmann::json& row : skipped.jsonRows())
    if (row["path"] != "/到/a.txt" && row["path"] != "/到/a (1).txt") {
      // Three rows would get one name in a folder that holds it too.
      EXPECT_EQ(row["check"], "duplicate") << row;
    }
  EXPECT_EQ(files(), std::set<std::string>(start_files.begin(), start_files.end()));

  // With number, the free numbers start after (1), which is taken. The three files get (2), (3)
  // and (4) in some order, and A.TXT keeps its own case in both stem and extension.
  const CliRun numbered = run({"move", "a.txt", "--dest", "/到", "--on-clash", "number"});
  ASSERT_EQ(numbered.code, 0) << numbered.err;
  // Names compare with ASCII case ignored: A.TXT takes a free number too.
  EXPECT_EQ(files(), (std::set<std::string>{"/到/a.txt", "/到/a (1).txt", "/到/a (2).txt",
                                            "/到/A (3).TXT", "/到/a (4).txt"}));
}

TEST_F(PlaceCli, DestTakesARegexRulesGroupsAndAFolderNeverGoesIntoItself) {
  start({"/照片/2023-海边.jpg", "/照片/2024-雪山.jpg", "/照片/杂.jpg", "/相册/"});
  // The named group year feeds ${year} in the destination, and --to $2 keeps the text after the
  // dash as the new name.
  const CliRun moved = run({"move", "jpg", "--regex", "^(?<year>\\d{4})-(.*)$", "--to", "$2",
                            "--dest", "/相册/${year}", "--json"});
  EXPECT_EQ(moved.code, 0) << moved.err;
  EXPECT_EQ(files(),
            (std::set<std::string>{"/相册/2023/海边.jpg", "/相册/2024/雪山.jpg", "/照片/杂.jpg"}));
  for (const nlohmann::json& row : moved.jsonRows())
    if (row["path"] == "/照片/杂.jpg") {
      // 杂.jpg does not match the pattern, so its destination has no year. It is marked
      // invalid-dest and stays where it is.
      EXPECT_EQ(row["check"], "invalid-dest") << row;
    }

  const CliRun intoItself =
      run({"move", "相册", "--only", "folders", "--dest", "/相册/2023", "--json"});
  EXPECT_EQ(intoItself.code, 0) << intoItself.err;
  ASSERT_FALSE(intoItself.jsonRows().empty());
  EXPECT_EQ(intoItself.jsonRows()[0]["check"], "invalid-dest");
  EXPECT_TRUE(folders().count("/相册"));
  // A DEST that names a group the pattern lacks is a usage error before anything is listed.
  const CliRun wrong = run({"move", "jpg", "--regex", "(x)", "--to", "$1", "--dest", "/相册/$2"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("--dest"), std::string::npos) << wrong.err;
}

TEST_F(PlaceCli, AFolderTheServiceWillNotMakeFailsTheRowsBoundForItOnly) {
  // A file holds the path of the folder to make.
  start({"/收/a.txt", "/收/b.jpg", "/占/txt"});
  const CliRun moved = run({"move", "", "--in", "/收", "--dest", "/占/${ext}", "--json"});
  // Exit code 1: the run finished, but at least one row failed.
  EXPECT_EQ(moved.code, 1) << moved.err;
  for (const nlohmann::json& row : moved.jsonRows()) {
    if (row["name"] == "a.txt") {
      EXPECT_EQ(row["status"], "failed") << row;
      // The failed row carries the code and reason checked here. b.jpg is unaffected, because
      // /占/jpg could be made.
      EXPECT_EQ(row["errno"], -8) << row;
      EXPECT_EQ(row["reason"], "同名文件已存在") << row;
    } else {
      EXPECT_EQ(row["status"], "success") << row;
    }
  }
  EXPECT_EQ(files(), (std::set<std::string>{"/占/jpg/b.jpg", "/占/txt", "/收/a.txt"}));
  // Only the folder made is recorded.
  std::vector<std::string> made;
  for (const nlohmann::json& line : newestRecord())
    if (line["type"] == "folder") made.push_back(line["path"]);
  // The folder that could not be made leaves no folder line in the record.
  EXPECT_EQ(made, std::vector<std::string>{"/占/jpg"});
}

TEST_F(PlaceCli, AMoveWhoseAnswersAreLostEndsWithNoRowWrong) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("/源/文件" + std::to_string(i) + ".txt");
  // The fault flags make the simulator drop a share of its answers, with a fixed seed so the same
  // faults recur.
  start(many, {"--fail-rate", "0.3", "--fail-kind", "drop", "--seed", "5"});
  // --per-task 7 puts up to seven moves in each submission, so one dropped answer leaves several
  // rows unknown.
  const CliRun moved = run({"move", "文件", "--dest", "/目标", "--per-task", "7", "--json"});
  const std::set<std::string> now = files();
  int successes = 0;
  for (const nlohmann::json& row : moved.jsonRows()) {
    const std::string name = row["name"];
    const bool there = now.count("/目标/" + name) > 0;
    const bool here = now.count("/源/" + name) > 0;
    // Whatever the status, including one that is neither success nor failed, each file must sit in
    // exactly one of the two folders.
    EXPECT_NE(there, here) << name;  // one file, in one place
    if (row["status"] == "success") {
      EXPECT_TRUE(there) << row;
      ++successes;
    }
    if (row["status"] == "failed") {
      EXPECT_TRUE(here) << row;
    }
  }
  EXPECT_EQ(moved.jsonRows().size(), 40u);
  EXPECT_GT(successes, 0) << moved.err;
  // Retries (under the same faults) look up what is unknown and send only what did not go,
  // until every file is in place, each once.
  for (int i = 0, code = moved.code; code != 0 && i < 6; ++i) code = run({"retry"}).code;
  std::set<std::string> expected;
  for (int i = 0; i < 40; ++i) expected.insert("/目标/文件" + std::to_string(i) + ".txt");
  EXPECT_EQ(files(), expected);
}

}  // namespace
}  // namespace netdisk::testing
