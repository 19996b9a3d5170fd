// A folder's tree as the rows: netdisk-batch-cli list, in process, against netdisk-sim.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/cookie_file.h"

namespace netdisk::testing {
namespace {

struct Listed {
  int code = -1;
  std::set<std::string> paths;
  std::string err;
};

Listed listOf(const SimProcess& sim, const std::string& cookies, std::vector<std::string> args) {
  std::vector<std::string> argv = {
      "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
      "--pace-scale",      "0",          "list",        "--json"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  Listed listed;
  listed.code = cli::runCli(argv, out, err);
  listed.err = err.str();
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    listed.paths.insert(nlohmann::json::parse(line)["path"].get<std::string>());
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
  std::vector<std::string> files = {"/t/a/empty/", "/t/a/b/c/deep.txt", "/t/旅 行/照片.jpg",
                                    "/t/top.txt", "/other/outside.txt"};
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
  EXPECT_EQ(under(sim, "/t", 0).size(), 2500u + 9u);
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

}  // namespace
}  // namespace netdisk::testing
