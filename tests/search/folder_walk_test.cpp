// A folder's tree as the rows: netdisk-batch-cli list, in process, against netdisk-sim.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_app.h"
#include "listing/meta_texts.h"
#include "plan/requests.h"
#include "support/cli_in_process.h"
#include "support/cookie_file.h"

namespace netdisk::testing {
namespace {

struct Listed {
  int code = -1;
  std::set<std::string> paths;
  std::string err;
};

Listed listOf(const SimProcess& sim, const std::string& cookies, std::vector<std::string> args) {
  args.insert(args.begin(), {"list", "--json"});
  const CliRun ran = runCliAgainst(sim, cookies, args);
  Listed listed{ran.code, {}, ran.err};
  for (const nlohmann::json& row : ran.jsonRows())
    listed.paths.insert(row["path"].get<std::string>());
  return listed;
}

// The account's paths under `folder` (files and folders), at most `depth` levels down (0: all).
std::set<std::string> under(const SimProcess& sim, const std::string& folder, int depth) {
  std::set<std::string> paths;
  const nlohmann::json state = sim.state();
  for (const char* kind : {"files", "folders"})
    for (const auto& entry : state[kind]) {
      const std::string path =
          entry.is_string() ? entry.get<std::string>() : entry["path"].get<std::string>();
      if (path.rfind(folder + "/", 0) != 0) continue;
      const std::string rest = path.substr(folder.size() + 1);
      const auto levels = 1 + std::count(rest.begin(), rest.end(), '/');
      if (depth == 0 || levels <= depth) paths.insert(path);
    }
  return paths;
}

TEST(FolderWalkTest, ListsTheWholeTreeOrSomeLevelsAsTheAccountHoldsIt) {
  // Names GBK cannot hold, a folder's among them: walked by the path the service sent.
  std::vector<std::string> files = {"/t/a/empty/", "/t/a/b/c/deep.txt",  "/t/旅 行/照片.jpg",
                                    "/t/top.txt",  "/other/outside.txt", "/t/表情😀/里面.txt",
                                    "/t/笑😀.txt"};
  // A folder of 2 500 entries: three pages of the listing.
  for (int i = 0; i < 2500; ++i) files.push_back("/t/big/f" + std::to_string(i) + ".txt");
  const SimProcess sim = SimProcess::withFiles(files, {"--quiet"});
  const std::string cookies = cookieFileFor(sim);
  for (const int depth : {0, 1, 2}) {
    SCOPED_TRACE(depth);
    const Listed listed = listOf(sim, cookies, {"/t", "--depth", std::to_string(depth)});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.paths, under(sim, "/t", depth));
  }
  EXPECT_EQ(under(sim, "/t", 0).size(), 2500u + 12u);
}

// Pages that fail (the service's 500s) are asked again, as search pages are: the tree comes
// whole, and nothing is skipped.
TEST(FolderWalkTest, PagesThatFailAreAskedAgain) {
  std::vector<std::string> files = {"/t/a/b/c.txt", "/t/a/d.txt", "/t/e/", "/t/f.txt"};
  for (int i = 0; i < 1200; ++i) files.push_back("/t/a/many" + std::to_string(i) + ".txt");
  const SimProcess sim =
      SimProcess::withFiles(files, {"--quiet", "--fail-rate", "0.3", "--seed", "7"});
  const Listed listed = listOf(sim, cookieFileFor(sim), {"/t"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.paths, under(sim, "/t", 0));
  // The faults did hit the walk: some pages were asked more than once.
  std::size_t asked = 0;
  std::set<std::string> pages;
  const nlohmann::json requests = sim.requests();
  for (const auto& request : requests)
    if (request["path"] == "/api/list") {
      ++asked;
      pages.insert(request["query"].get<std::string>());
    }
  EXPECT_EQ(pages.size(), 5u);  // /t, /t/a (two pages), /t/a/b, /t/e
  EXPECT_GT(asked, pages.size());
}

// A folder deleted after its parent was listed is gone when its turn comes: the walk goes on,
// and says how many folders it could not list.
TEST(FolderWalkTest, AFolderDeletedMidWalkIsCountedNotSkippedSilently) {
  std::vector<std::string> files = {"/t/z/deep/x.txt", "/t/z/y.txt"};
  for (int i = 0; i < 10; ++i) files.push_back("/t/a" + std::to_string(i) + "/f.txt");
  const SimProcess sim =
      SimProcess::withFiles(files, {"--quiet", "--task-steps", "0", "--latency-ms", "40"});
  const std::string cookies = cookieFileFor(sim);
  Listed listed;
  std::thread walk([&] { listed = listOf(sim, cookies, {"/t"}); });
  // Once /t is listed (its folders queued, /t/z last), /t/z goes.
  const auto listedRoot = [&] {
    const nlohmann::json requests = sim.requests();
    for (const auto& request : requests)
      if (request["path"] == "/api/list" &&
          request["query"].get<std::string>().find("dir=%2Ft&") != std::string::npos)
        return true;
    return false;
  };
  for (int i = 0; i < 500 && !listedRoot(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const SimSession session = sim.login();
  sim.post("/api/filemanager?opera=delete&async=2" + session.apiQuery(),
           "filelist=%5B%22%2Ft%2Fz%22%5D", session.cookie);
  sim.post("/share/taskquery?taskid=300000000000001" + session.apiQuery(), "", session.cookie);
  walk.join();

  EXPECT_EQ(listed.code, 0) << listed.err;
  std::set<std::string> expected = under(sim, "/t", 0);
  expected.insert("/t/z");  // listed with /t, before it went
  EXPECT_EQ(listed.paths, expected);
  EXPECT_NE(listed.err.find("1 个文件夹在列出时已不存在"), std::string::npos) << listed.err;
}

TEST(FolderWalkTest, AFolderThatDoesNotExistIsAnErrorNamingIt) {
  const SimProcess sim = SimProcess::withFiles({"/t/a.txt"}, {"--quiet"});
  const Listed listed = listOf(sim, cookieFileFor(sim), {"/nowhere"});
  EXPECT_EQ(listed.code, 1);
  EXPECT_TRUE(listed.paths.empty());
  EXPECT_NE(listed.err.find("'/nowhere' does not exist"), std::string::npos) << listed.err;
  // A path that is not absolute is a usage error, and nothing is sent.
  EXPECT_EQ(listOf(sim, cookieFileFor(sim), {"t"}).code, 2);
}

TEST(FolderWalkTest, CsvRowsAreGuardedAndCarryTheServicesFacts) {
  const SimProcess sim =
      SimProcess::withFiles({"/t/=SUM(A1).txt", "/t/a,b \"c\".txt", "/t/d/"}, {"--quiet"});
  std::ostringstream out, err;
  ASSERT_EQ(cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies",
                         cookieFileFor(sim), "--pace-scale", "0", "list", "/t", "--csv"},
                        out, err),
            0)
      << err.str();
  std::vector<std::string> rows;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 4u) << out.str();
  EXPECT_EQ(rows[0], "\xEF\xBB\xBFpath,name,isdir,size,mtime,md5\r");
  std::set<std::string> shapes;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    EXPECT_EQ(row.back(), '\r');  // CRLF, as spreadsheets read it
    if (row.find("SUM") != std::string::npos) {
      // A name a spreadsheet would take for a formula begins with an apostrophe.
      EXPECT_EQ(row.rfind("/t/=SUM(A1).txt,'=SUM(A1).txt,0,", 0), 0u) << row;
      EXPECT_NE(row.find(",0,"), std::string::npos);
    } else if (row.find("a,b") != std::string::npos) {
      EXPECT_EQ(row.rfind("\"/t/a,b \"\"c\"\".txt\",\"a,b \"\"c\"\".txt\",0,", 0), 0u) << row;
    } else {
      EXPECT_EQ(row.rfind("/t/d,d,1,0,", 0), 0u) << row;
    }
  }
  // mtime in local time: YYYY-MM-DD HH:MM:SS between the size and the md5.
  EXPECT_NE(rows[1].find(",20"), std::string::npos);
}

// A batch over a folder's tree: its rows are the tree's (the keyword narrows the names), and the
// size and date bounds leave rows out as filtered.
TEST(FolderWalkTest, ABatchInAFolderActsOnItsTreeWithinTheBounds) {
  std::vector<std::string> files = {"/t/sub/", "/u/a8.txt"};
  for (int i = 1; i <= 7; ++i)
    files.push_back((i == 7 ? "/t/sub/a" : "/t/a") + std::to_string(i) + ".txt");
  files.push_back("/t/b9.txt");
  const SimProcess sim = SimProcess::withFiles(files, {"--quiet"});
  const std::string cookies = cookieFileFor(sim);
  // The tree's files and their sizes, as listed.
  std::ostringstream listed, ignored;
  ASSERT_EQ(cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
                         "--pace-scale", "0", "list", "/t", "--json"},
                        listed, ignored),
            0);
  std::map<std::string, long long> sizes;
  std::istringstream lines(listed.str());
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json row = nlohmann::json::parse(line);
    if (row["name"].get<std::string>().rfind("a", 0) == 0)
      sizes[row["path"].get<std::string>()] = row["size"].get<long long>();
  }
  ASSERT_EQ(sizes.size(), 7u);
  std::vector<long long> ordered;
  for (const auto& [path, size] : sizes) ordered.push_back(size);
  std::sort(ordered.begin(), ordered.end());
  const long long bound = ordered[3];

  std::ostringstream out, err;
  ASSERT_EQ(cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
                         "--pace-scale", "0", "affix", "A", "--in", "/t", "--prefix", "X_",
                         "--min-size", std::to_string(bound), "--dry-run", "--json"},
                        out, err),
            0)
      << err.str();
  std::map<std::string, std::string> checks;
  std::istringstream planned(out.str());
  for (std::string line; std::getline(planned, line);) {
    const nlohmann::json row = nlohmann::json::parse(line);
    checks[row["path"].get<std::string>()] = row["check"].get<std::string>();
  }
  // a1..a7 of /t's tree (the keyword's case ignored), not /u/a8.txt, not b9.txt.
  ASSERT_EQ(checks.size(), 7u) << out.str();
  for (const auto& [path, size] : sizes) {
    SCOPED_TRACE(path);
    EXPECT_EQ(checks[path], size >= bound ? "ok" : "filtered");
  }
  // A bound that is no size is a usage error naming it.
  std::ostringstream none, why;
  EXPECT_EQ(
      cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies, "affix",
                   "A", "--in", "/t", "--prefix", "X_", "--newer", "last week", "--dry-run"},
                  none, why),
      2);
  EXPECT_NE(why.str().find("--newer: 'last week' is not a date"), std::string::npos) << why.str();
}

// A delete and a rename on a folder's tree, each within date and size bounds, as the account
// then holds it: only the tree's rows within the bounds are sent.
TEST(FolderWalkTest, ADeleteAndARenameInAFolderWithDatesAndSizes) {
  std::vector<std::string> files = {"/u/d9.txt", "/t/sub/d8.txt"};
  for (int i = 1; i <= 7; ++i) files.push_back("/t/d" + std::to_string(i) + ".txt");
  const SimProcess sim = SimProcess::withFiles(files, {"--quiet", "--task-steps", "0"});
  const std::string cookies = cookieFileFor(sim);
  const auto run = [&](const std::vector<std::string>& args) {
    const CliRun ran = runCliAgainst(sim, cookies, args);
    EXPECT_EQ(ran.code, 0) << ran.err;
    return ran.out;
  };
  // The tree's files as the service holds them, and a minute's bound (local time) at a file.
  const nlohmann::json start = sim.state();
  std::map<std::string, nlohmann::json> tree;
  for (const auto& file : start["files"])
    if (file["path"].get<std::string>().rfind("/t/", 0) == 0) tree[file["path"]] = file;
  ASSERT_EQ(tree.size(), 8u);
  std::vector<std::int64_t> times, sizes;
  for (const auto& [path, file] : tree) {
    times.push_back(file["mtime"]);
    sizes.push_back(file["size"]);
  }
  std::sort(times.begin(), times.end());
  std::sort(sizes.begin(), sizes.end());
  const auto minuteOf = [](std::int64_t seconds) {
    std::string text = timeText(seconds);
    text[10] = 'T';
    return text;
  };
  const std::string older = minuteOf(times[4]), newer = minuteOf(times[2]);
  const std::int64_t olderBound = *readLocalDate(older), newerBound = *readLocalDate(newer);
  const std::int64_t biggest = sizes[5];

  run({"delete", "", "--yes", "--in", "/t", "--older", older, "--max-size",
       std::to_string(biggest)});
  std::set<std::string> gone, kept;
  for (const auto& [path, file] : tree)
    (file["mtime"] < olderBound && file["size"] <= biggest ? gone : kept).insert(path);
  ASSERT_FALSE(gone.empty());
  ASSERT_FALSE(kept.empty());
  std::set<std::string> left;
  for (const std::string& path : sim.filePaths()) left.insert(path);
  for (const std::string& path : gone) EXPECT_EQ(left.count(path), 0u) << path;
  for (const std::string& path : kept) EXPECT_EQ(left.count(path), 1u) << path;
  EXPECT_EQ(left.count("/u/d9.txt"), 1u);  // outside the tree

  run({"replace", "d", "--with", "e", "--in", "/t", "--newer", newer});
  left.clear();
  for (const std::string& path : sim.filePaths()) left.insert(path);
  std::size_t renamedRows = 0;
  for (const std::string& path : kept) {
    const bool renamed = tree[path]["mtime"] >= newerBound;
    renamedRows += renamed ? 1 : 0;
    std::string now = path;
    now[now.rfind('d')] = 'e';
    EXPECT_EQ(left.count(renamed ? now : path), 1u) << path;
  }
  EXPECT_GT(renamedRows, 0u);  // the bound renames some of the rows left, not all
  EXPECT_LT(renamedRows, kept.size());
  EXPECT_EQ(left.count("/u/d9.txt"), 1u);
}

}  // namespace
}  // namespace netdisk::testing
