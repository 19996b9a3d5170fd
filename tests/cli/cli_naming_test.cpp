// Names by dates and by counters per folder, in an order asked for, against netdisk-sim: the
// account as renamed, and as the undo puts it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "listing/meta_texts.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

struct Ran {
  int code;
  std::string err;
};

class NamingCli : public ::testing::Test {
 protected:
  NamingCli() : sim({"--tree", "12:3", "--task-steps", "0", "--quiet"}) {
    cookies = cookieFileFor(sim);
    setenv("XDG_STATE_HOME", (sim.tempDir() + "/state").c_str(), 1);
  }

  Ran run(std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
        "--pace-scale",      "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int code = cli::runCli(argv, out, err);
    return {code, err.str()};
  }

  std::set<std::string> paths() const {
    const std::vector<std::string> all = sim.filePaths();
    return {all.begin(), all.end()};
  }

  SimProcess sim;
  std::string cookies;
};

TEST_F(NamingCli, DatesAndCountersPerFolderInMtimeOrderThenUndone) {
  const nlohmann::json before = sim.state();
  // Each folder's files by time (ties by path), numbered from 01 in each folder.
  std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> byFolder;
  for (const auto& file : before["files"]) {
    const std::string path = file["path"];
    byFolder[path.substr(0, path.rfind('/'))].push_back({file["mtime"], path});
  }
  std::set<std::string> expected;
  for (auto& [folder, files] : byFolder) {
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& path = files[i].second;
      const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
      expected.insert(folder + "/" + timeText(files[i].first).substr(0, 10) + " " + number + " " +
                      path.substr(path.rfind('/') + 1));
    }
  }
  ASSERT_EQ(byFolder.size(), 3u);

  const Ran renamed =
      run({"rename", "", "--in", "/树", "--only", "files", "--regex", "^", "--to",
           "${date:mtime:%Y-%m-%d} ${start=1,padding=2,reset=folder} ", "--sort", "mtime"});
  ASSERT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_EQ(paths(), expected);

  const Ran undone = run({"undo"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  std::set<std::string> original;
  for (const auto& file : before["files"]) original.insert(file["path"].get<std::string>());
  EXPECT_EQ(paths(), original);
}

TEST_F(NamingCli, ATokenOrOrderWrittenWrongIsAUsageErrorAndNothingIsSent) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"affix", "f_", "--prefix", "${date:modified:%Y}_"}, "modified"},
      {{"rename", "f_", "--regex", "^", "--to", "${date:mtime:%Q}"}, "%Q"},
      {{"affix", "f_", "--prefix", "${start=1,reset=month}"}, "month"},
      {{"affix", "f_", "--prefix", "x", "--sort", "date"}, "name, natural, mtime, size, path"},
      {{"affix", "f_", "--prefix", "x", "--desc"}, "--sort"},
  };
  for (const auto& c : cases) {
    const Ran ran = run(c.args);
    EXPECT_EQ(ran.code, 2) << c.named;
    EXPECT_NE(ran.err.find(c.named), std::string::npos) << ran.err;
  }
  for (const auto& request : sim.requests())
    EXPECT_EQ(request["path"].get<std::string>().find("filemanager"), std::string::npos);
}

}  // namespace
}  // namespace netdisk::testing
