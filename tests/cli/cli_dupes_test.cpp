// The duplicate finder against netdisk-sim over a tree with planted duplicates: the groups and
// counts of the run that sends nothing, then --yes (the account and the recycle bin), then undo.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/cli_in_process.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

std::set<std::string> paths(const nlohmann::json& entries) {
  std::set<std::string> all;
  for (const auto& entry : entries) all.insert(entry["path"].get<std::string>());
  return all;
}

TEST(DupesCli, GroupsThenDeletesAllButOneOfEachThenUndoes) {
  // "PATH\x1fCONTENT": files of one content share md5 and size. The oldest file is listed first.
  SimProcess sim = SimProcess::withFiles({"/相册/旧/a.jpg\x1f"
                                          "A",
                                          "/相册/b.jpg\x1f"
                                          "B",
                                          "/相册/备份/a 副本.jpg\x1f"
                                          "A",
                                          "/相册/备份/b.jpg\x1f"
                                          "B",
                                          "/相册/新/a.jpg\x1f"
                                          "A",
                                          "/相册/独一.jpg"},
                                         {"--task-steps", "0", "--quiet"});
  const std::string cookies = cookieFileFor(sim);
  setenv("XDG_STATE_HOME", (sim.tempDir() + "/state").c_str(), 1);
  const auto run = [&](const std::vector<std::string>& args) {
    return runCliAgainst(sim, cookies, args);
  };
  const nlohmann::json before = sim.state();
  std::map<std::string, nlohmann::json> byPath;
  for (const auto& file : before["files"]) byPath[file["path"]] = file;
  // The account's times: the first path given is the newest.
  const std::int64_t bytesA = byPath["/相册/旧/a.jpg"]["size"];
  const std::int64_t bytesB = byPath["/相册/b.jpg"]["size"];

  const CliRun dry = run({"dupes", "", "--in", "/相册", "--json"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  std::map<std::string, std::string> checks;
  std::map<std::string, nlohmann::json> groups;
  for (const nlohmann::json& row : dry.jsonRows()) {
    checks[row["path"]] = row["check"];
    groups[row["path"]] = row["group"];
  }
  // Oldest kept: the last given of each content.
  EXPECT_EQ(checks["/相册/新/a.jpg"], "kept");
  EXPECT_EQ(checks["/相册/旧/a.jpg"], "ok");
  EXPECT_EQ(checks["/相册/备份/a 副本.jpg"], "ok");
  EXPECT_EQ(checks["/相册/备份/b.jpg"], "kept");
  EXPECT_EQ(checks["/相册/b.jpg"], "ok");
  EXPECT_EQ(checks["/相册/独一.jpg"], "unique");
  EXPECT_EQ(checks["/相册/备份"], "filtered");
  EXPECT_EQ(groups["/相册/旧/a.jpg"], groups["/相册/新/a.jpg"]);
  EXPECT_NE(groups["/相册/旧/a.jpg"], groups["/相册/b.jpg"]);
  EXPECT_TRUE(groups["/相册/独一.jpg"].is_null());
  EXPECT_NE(dry.err.find("3 file(s) in 2 group(s) would go to the recycle bin, " +
                         std::to_string(2 * bytesA + bytesB) + " byte(s)"),
            std::string::npos)
      << dry.err;
  EXPECT_EQ(sim.state()["files"], before["files"]);  // nothing was sent

  // CSV: the group first, then the file.
  const CliRun csv = run({"dupes", "", "--in", "/相册", "--csv", "--keep", "newest"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.lines().front(), "\xEF\xBB\xBFgroup,path,name,size,mtime,md5,check,status\r");

  const CliRun swept = run({"dupes", "", "--in", "/相册", "--yes"});
  ASSERT_EQ(swept.code, 0) << swept.err;
  const nlohmann::json after = sim.state();
  EXPECT_EQ(paths(after["files"]),
            (std::set<std::string>{"/相册/备份/b.jpg", "/相册/新/a.jpg", "/相册/独一.jpg"}));
  EXPECT_EQ(paths(after["recycle"]),
            (std::set<std::string>{"/相册/旧/a.jpg", "/相册/备份/a 副本.jpg", "/相册/b.jpg"}));

  const CliRun undone = run({"undo"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(sim.state()["files"], before["files"]);
}

}  // namespace
}  // namespace netdisk::testing
