// netdisk-batch-cli's batch subcommands against netdisk-sim.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli_app.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk {
namespace {

using testing::cookieFileFor;
using testing::SimProcess;

// Exit code plus what the run wrote to its output and error streams.
struct CliRun {
  int code;
  std::string out, err;
};

// Puts the program name and the global options (simulator host, cookie file, a pace scale of 0)
// before the subcommand's arguments, then runs the CLI in process with string streams in place of
// the console.
CliRun runAgainst(const SimProcess& sim, const std::string& cookieFile,
                  std::vector<std::string> args) {
  std::vector<std::string> argv = {
      "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookieFile,
      "--pace-scale",      "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int code = cli::runCli(argv, out, err);
  return {code, out.str(), err.str()};
}

// Counts requests the simulator recorded whose path equals `path` exactly, not by prefix.
int requestsTo(const SimProcess& sim, const std::string& path) {
  int n = 0;
  for (const auto& request : sim.requests()) n += request["path"] == path;
  return n;
}

class BatchCli : public ::testing::Test {
 protected:
  // Two names hold "ab" in lower case, one holds "AB", one is a tmp name the exclusion tests leave
  // alone, and zz.txt matches only its own keyword.
  SimProcess sim =
      SimProcess::withFiles({"/c/ab1.txt", "/c/AB2.txt", "/c/ab_tmp.txt", "/c/zz.txt"});
  std::string cookieFile;

  // The cookie file is made per test from the simulator's own session.
  void SetUp() override { cookieFile = cookieFileFor(sim); }

  CliRun run(std::vector<std::string> args) { return runAgainst(sim, cookieFile, args); }

  std::set<std::string> files() const {
    const std::vector<std::string> paths = sim.filePaths();
    return {paths.begin(), paths.end()};
  }

  int fileManagerRequests() const { return requestsTo(sim, "/api/filemanager"); }
};

// Rows print as new name, old path, status. The excluded ab_tmp.txt is still reported a success
// under its own name, yet only the two real renames reach /api/filemanager.
TEST_F(BatchCli, InsertPrintsEveryRowAndASummary) {
  const CliRun r =
      run({"insert", "ab", "--pages", "3", "--text", "-", "--before", "--exclude", "tmp"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("-ab1.txt\t/c/ab1.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-ab2.txt\t/c/AB2.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ab_tmp.txt\t/c/ab_tmp.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("成功 3，失败 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(fileManagerRequests(), 2);
  EXPECT_EQ(files(),
            (std::set<std::string>{"/c/-ab1.txt", "/c/-ab2.txt", "/c/ab_tmp.txt", "/c/zz.txt"}));
}

TEST_F(BatchCli, InsertAfterWithAnExclusion) {
  const CliRun r =
      run({"insert", "ab", "--pages", "3", "--text", "_x", "--after", "--exclude", "tmp"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ab_x1.txt\t/c/ab1.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ab_x2.txt\t/c/AB2.txt\t成功\n"), std::string::npos) << r.out;
  EXPECT_EQ(fileManagerRequests(), 2);  // the excluded name is not sent
  EXPECT_EQ(files(),
            (std::set<std::string>{"/c/ab_x1.txt", "/c/ab_x2.txt", "/c/ab_tmp.txt", "/c/zz.txt"}));
}

// The suffix lands before the ".txt" tail, not after it. With no exclusion the tmp file is renamed
// too, and zz.txt is untouched because the keyword does not list it.
TEST_F(BatchCli, AffixKeepsADotTailBehindTheSuffix) {
  const CliRun r = run({"affix", "ab", "--pages", "3", "--prefix", "新_", "--suffix", "_S"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("成功 3，失败 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(files(), (std::set<std::string>{"/c/新_ab1_S.txt", "/c/新_AB2_S.txt",
                                            "/c/新_ab_tmp_S.txt", "/c/zz.txt"}));
}

// "a:b" makes the only row fail; any failed row gives exit code 1, while usage errors give 2.
TEST_F(BatchCli, AFailedRowGivesExitCodeOne) {
  const CliRun r = run({"replace", "zz", "--pages", "3", "--with", "a:b"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("a:b.txt\t/c/zz.txt\t失败\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("成功 0，失败 1\n"), std::string::npos) << r.out;
}

// Without --yes nothing reaches the simulator at all; with it, one filemanager request deletes the
// file.
TEST_F(BatchCli, DeleteWithoutYesRefusesAndSendsNothing) {
  const CliRun refused = run({"delete", "zz", "--pages", "3"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_TRUE(sim.requests().empty());

  const CliRun done = run({"delete", "zz", "--pages", "3", "--yes"});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_NE(done.out.find("zz.txt\t/c/zz.txt\t成功\n"), std::string::npos) << done.out;
  EXPECT_EQ(fileManagerRequests(), 1);
}

TEST_F(BatchCli, BadArgumentsAreUsageErrorsThatSendNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"replace", "ab", "--with", "x"},                 // no --pages
           {"replace", "ab", "--pages", "", "--with", "x"},  // no page count
           {"insert", "ab", "--pages", "3", "--text", "-"},  // neither --before nor --after
           {"insert", "ab", "--pages", "3", "--text", "-", "--before", "--after"},
           {"affix", "ab", "--pages", "3"},  // nothing to add
           {"replace", "ab", "--pages", "3", "--with", "x", "--bogus"},
           {"delete", "--pages", "3", "--yes"},  // no keyword
       }) {
    // The subcommand and argument count tell which list in the loop failed.
    EXPECT_EQ(run(args).code, 2) << args[0] << " " << args.size();
  }
  // Not even the session's pages: the arguments are checked first.
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
}

// Each simulator setting makes every search page fail, one by expiring the session and one by
// answering garbage. The expected message counts 2 of 2 pages, and no filemanager request is sent.
TEST(BatchCliListing, ARefusedOrBrokenListingStartsNoBatch) {
  const std::vector<std::string> refused = {"--expire-session-after", "1"};  // the home page only
  const std::vector<std::string> broken = {"--fail-rate", "1", "--fail-kind", "garbage"};
  const std::vector<std::string> replace = {"replace", "ab", "--pages", "3", "--with", "x"};
  const std::vector<std::string> remove = {"delete", "ab", "--pages", "3", "--yes"};
  // A fresh simulator for each of the four pairs of simulator setting and subcommand, so requests
  // and files are counted per pair.
  for (const auto& simArgs : {refused, broken}) {
    for (const auto& args : {replace, remove}) {
      SCOPED_TRACE(simArgs[0] + " " + args[0]);
      SimProcess sim = SimProcess::withFiles({"/c/ab1.txt", "/c/zz.txt"}, simArgs);
      const CliRun r = runAgainst(sim, cookieFileFor(sim), args);
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find("2 of 2 search page(s) came back refused or broken"), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("no file was changed"), std::string::npos) << r.err;
      // Exactly two searches are made although --pages asks for 3.
      EXPECT_EQ(requestsTo(sim, "/api/search"), 2);
      EXPECT_EQ(requestsTo(sim, "/api/filemanager"), 0);
      EXPECT_EQ(sim.filePaths(), (std::vector<std::string>{"/c/ab1.txt", "/c/zz.txt"}));
    }
  }
}

}  // namespace
}  // namespace netdisk
