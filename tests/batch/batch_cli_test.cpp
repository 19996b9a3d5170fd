// netdisk-batch-cli's batch subcommands against netdisk-sim.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli_app.h"
#include "support/sim_process.h"
#include "web/cookie_store.h"

namespace netdisk {
namespace {

using testing::SimProcess;

struct CliRun {
  int code;
  std::string out, err;
};

class BatchCli : public ::testing::Test {
 protected:
  SimProcess sim =
      SimProcess::withFiles({"/c/ab1.txt", "/c/AB2.txt", "/c/ab_tmp.txt", "/c/zz.txt"});
  std::string cookieFile;

  void SetUp() override {
    // The login as a browser would export it.
    const std::string cookie = sim.loginCookie();
    CookieStore store;
    for (size_t begin = 0; begin < cookie.size();) {
      size_t end = cookie.find("; ", begin);
      if (end == std::string::npos) end = cookie.size();
      store.addSetCookie(sim.baseUrl() + "/", cookie.substr(begin, end - begin) + "; Path=/");
      begin = end + 2;
    }
    cookieFile = sim.tempDir() + "/cookies.txt";
    std::ofstream file(cookieFile);
    for (const std::string& line : store.netscapeLines()) file << line << "\n";
    sim.reset(/*keepSessions=*/true);
  }

  CliRun run(std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookieFile,
        "--pace-scale",      "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int code = cli::runCli(argv, out, err);
    return {code, out.str(), err.str()};
  }

  int fileManagerRequests() const {
    int n = 0;
    for (const auto& request : sim.requests()) n += request["path"] == "/api/filemanager";
    return n;
  }
};

TEST_F(BatchCli, InsertPrintsEveryRowAndASummary) {
  const CliRun r =
      run({"insert", "ab", "--pages", "3", "--text", "-", "--before", "--exclude", "tmp"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("-ab1.txt\t/c/ab1.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-ab2.txt\t/c/AB2.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ab_tmp.txt\t/c/ab_tmp.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("成功 3，失败 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(fileManagerRequests(), 2);
  const auto state = sim.state();
  std::set<std::string> paths;
  for (const auto& file : state["files"]) paths.insert(file["path"].get<std::string>());
  EXPECT_EQ(paths,
            (std::set<std::string>{"/c/-ab1.txt", "/c/-ab2.txt", "/c/ab_tmp.txt", "/c/zz.txt"}));
}

TEST_F(BatchCli, AFailedRowGivesExitCodeOne) {
  const CliRun r = run({"replace", "zz", "--pages", "3", "--with", "a:b"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("a:b.txt\t/c/zz.txt\t失败\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("成功 0，失败 1\n"), std::string::npos) << r.out;
}

TEST_F(BatchCli, DeleteWithoutYesRefusesAndSendsNothing) {
  const CliRun refused = run({"delete", "zz", "--pages", "3"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_TRUE(sim.requests().empty());

  const CliRun done = run({"delete", "zz", "--pages", "3", "--yes"});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_NE(done.out.find("zz.txt\t/c/zz.txt\t成功\n"), std::string::npos) << done.out;
  EXPECT_EQ(fileManagerRequests(), 1);
}

TEST_F(BatchCli, BadArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"replace", "ab", "--with", "x"},                 // no --pages
           {"insert", "ab", "--pages", "3", "--text", "-"},  // neither --before nor --after
           {"insert", "ab", "--pages", "3", "--text", "-", "--before", "--after"},
           {"affix", "ab", "--pages", "3"},  // nothing to add
           {"replace", "ab", "--pages", "3", "--with", "x", "--bogus"},
       }) {
    EXPECT_EQ(run(args).code, 2) << args[0] << " " << args.size();
  }
  EXPECT_EQ(fileManagerRequests(), 0);
}

}  // namespace
}  // namespace netdisk
