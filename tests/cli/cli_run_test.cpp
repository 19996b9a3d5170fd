/*
 * Tests the netdisk-batch-cli front end against a simulator process, either by running the built
 * program through the shell or by calling runCli in this process with string streams. Sessions
 * come from curl posting the simulator's login form and saving a cookie file, which the front end
 * reads through --cookies. Each test checks the exit code, what was written to stdout and stderr,
 * and the requests the simulator recorded. The codes checked are 0 for success, 1 for an
 * incomplete session or listing, and 2 for a refused command line.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/sim_process.h"

namespace netdisk::cli {
namespace {

// code is -1 when the program did not exit normally; out and err hold the two output streams.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Single-quotes an argument for the shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string result = "'";
  for (char c : arg) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/// Runs the built netdisk-batch-cli as a user would.
Outcome runProgram(const std::vector<std::string>& args, const std::string& dir) {
  std::string command = quoted(NETDISK_CLI_PATH);
  for (const std::string& arg : args) command += " " + quoted(arg);
  // Each stream is redirected to its own file in dir, so stdout and stderr are captured
  // separately; a later run overwrites them.
  command += " >" + quoted(dir + "/out.txt") + " 2>" + quoted(dir + "/err.txt");
  const int status = std::system(command.c_str());
  // std::system returns a wait status; a run ended by a signal fails WIFEXITED and is reported as
  // -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(dir + "/out.txt"),
          fileText(dir + "/err.txt")};
}

/// Runs the front end in this process.
Outcome runInProcess(std::vector<std::string> args) {
  // The program name is put first so the arguments sit where they would in a real argv.
  args.insert(args.begin(), "netdisk-batch-cli");
  std::ostringstream out, err;
  const int code = runCli(args, out, err);
  return {code, out.str(), err.str()};
}

/// Logs in through the simulator's form with curl, which writes the cookie file.
std::string curlLogin(const testing::SimProcess& sim, const std::string& user,
                      const std::string& pass) {
  const std::string file = sim.tempDir() + "/cookies.txt";
  // -c saves curl's cookies to the file, and --data-urlencode encodes non-ASCII names such as 张三
  // in the form body.
  const std::string command = "curl -s -o /dev/null -c " + quoted(file) + " --data-urlencode " +
                              quoted("username=" + user) + " --data-urlencode " +
                              quoted("password=" + pass) + " " + quoted(sim.baseUrl() + "/login");
  // EXPECT rather than ASSERT: the path is returned even if curl failed, and the later checks of
  // the test then fail.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return file;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(CliRunTest, WhoamiWithACookieFileFromTheLoginForm) {
  testing::SimProcess sim({"--demo"});
  const std::string cookies = curlLogin(sim, "demo", "demo");
  // The session that curl created is kept, so the cookie file stays valid for the run.
  sim.reset(/*keepSessions=*/true);

  const Outcome run =
      runProgram({"--web-host", sim.baseUrl(), "--cookies", cookies, "whoami"}, sim.tempDir());
  EXPECT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> printed = lines(run.out);
  // whoami prints the token, the user name and the app id, one per line.
  ASSERT_EQ(printed.size(), 3u) << run.out;
  EXPECT_EQ(printed[1], "demo");
  EXPECT_EQ(printed[2], "250528");

  // The printed token is the session's: the simulator accepts it with the file's cookies.
  const testing::SimSession session = sim.login();
  // A fresh login gets its own token, so only the lengths can be compared.
  EXPECT_EQ(printed[0].size(), session.bdstoken.size());
  std::vector<nlohmann::json> sent;
  for (const nlohmann::json& request : sim.requests())
    if (request["path"].get<std::string>().rfind("/__", 0) != 0) sent.push_back(request);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0]["path"], "/disk/home");
  EXPECT_EQ(sent[1]["path"], "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js");
  std::string cookieHeader;
  for (const auto& header : sent[0]["headers"])
    if (header[0] == "Cookie") cookieHeader = header[1];
  const std::string search =
      "/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=1"
      "&num=100&key=a&channel=chunlei&web=1&app_id=250528&bdstoken=" +
      printed[0] + "&clienttype=0";
  // Replays a search with the printed token and the Cookie header the program sent; errno 0 shows
  // the simulator accepts the two together.
  EXPECT_NE(sim.get(search, cookieHeader).body.find("\"errno\":0"), std::string::npos);
  // The short bootstrap sends no report.
  for (const nlohmann::json& request : sent) EXPECT_NE(request["path"], "/api/report/user");
}

TEST(CliRunTest, WhoamiPrintsAChineseUserNameInUtf8) {
  testing::SimProcess sim({"--demo", "--account", "张三:pw"});
  const std::string cookies = curlLogin(sim, "张三", "pw");
  const Outcome run = runInProcess({"--web-host", sim.baseUrl(), "--cookies", cookies, "whoami"});
  EXPECT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(lines(run.out).size(), 3u) << run.out;
  EXPECT_EQ(lines(run.out)[1], "张三");
}

TEST(CliRunTest, RefusalsAndTheirExitCodes) {
  testing::SimProcess sim({"--demo"});
  const std::string web = sim.baseUrl();
  const std::string stale = sim.tempDir() + "/stale.txt";
  // A cookie-file line whose BDUSS value belongs to no session in the simulator.
  std::ofstream(stale) << "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tBDUSS\tnot-a-session\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* errorPart;
  };
  // A missing or unreadable cookie file, an argument with no GBK form (an emoji, or a lone 0xC3
  // byte that is not valid UTF-8), an unknown command or no command all exit 2; only the stale
  // cookie, which reaches the network, exits 1.
  const std::vector<Case> cases = {
      {{"--web-host", web, "whoami"}, 2, "--cookies FILE"},
      {{"--web-host", web, "--cookies", stale, "whoami"}, 1, "no session token"},
      {{"--web-host", web, "--cookies", sim.tempDir() + "/missing.txt", "whoami"},
       2,
       "cannot read"},
      {{"--web-host", web, "--cookies", stale, "whoami", "\xF0\x9F\x98\x80"}, 2, "GBK"},
      {{"--web-host", web, "--cookies", stale, "whoami", "\xC3"}, 2, "GBK"},
      {{"--web-host", web, "rename-all"}, 2, "unknown command"},
      {{"--web-host", web}, 2, "no command"},
  };
  for (const Case& c : cases) {
    const Outcome run = runInProcess(c.args);
    // The last argument names the failing case in the message.
    EXPECT_EQ(run.code, c.code) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
  }
}

TEST(CliRunTest, AnIncompleteSessionOrListingExitsOne) {
  // Every search answer garbled; the pages (home page, script) are fine.
  testing::SimProcess sim({"--demo", "--fail-rate", "1", "--fail-kind", "garbage"});
  const std::string cookies = curlLogin(sim, "demo", "demo");
  const std::string web = sim.baseUrl();
  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
    int searches;
  };
  const std::vector<Case> cases = {
      // A static host that does not answer: no app id.
      {{"--static-host", "http://127.0.0.1:1", "whoami"}, "no app id", 0},
      {{"--static-host", "http://127.0.0.1:1", "search", "a", "--pages", "3"}, "no app id", 0},
      {{"search", "a", "--pages", "3"}, "a search page kept failing", 4},
  };
  for (const Case& c : cases) {
    // Resetting before each case keeps the curl session but lets the search count cover only this
    // case.
    sim.reset(/*keepSessions=*/true);
    // --pace-scale 0 removes the pauses between requests, so the failing search cases end quickly.
    std::vector<std::string> args = {"--web-host", web, "--cookies", cookies, "--pace-scale", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = runInProcess(args);
    EXPECT_EQ(run.code, 1) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
    int searches = 0;
    for (const nlohmann::json& request : sim.requests())
      searches += request["path"] == "/api/search";
    EXPECT_EQ(searches, c.searches);
  }
}

TEST(CliRunTest, AUsageErrorSendsNothing) {
  testing::SimProcess sim({"--demo"});
  const std::string cookies = curlLogin(sim, "demo", "demo");
  sim.reset(/*keepSessions=*/true);
  // Every entry is a command-line refusal that exits 2, including --per-task values of 101 and 5
  // that the program rejects.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"search", "a", "--pages", "x"},
           {"search", "a", "--pages", "-2"},
           {"replace", "a"},  // no --with
           {"replace", "a", "--with", "b", "--per-task", "101"},
           {"insert", "a", "--text", "b"},  // neither --before nor --after
           {"delete", "a"},                 // no --yes
           {"delete", "a", "--yes", "--per-task", "5"},
           {"search", "--pages", "3"},
           {"search", "a", "b", "--pages", "3"},
           {"whoami", "extra"},
       }) {
    std::vector<std::string> argv = {"--web-host", sim.baseUrl(), "--cookies", cookies};
    argv.insert(argv.end(), args.begin(), args.end());
    const Outcome run = runInProcess(argv);
    EXPECT_EQ(run.code, 2) << args.back() << ": " << run.err;
  }
  // Checked once after all the cases: none of the refused command lines reached the simulator.
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
}

TEST(CliRunTest, HelpListsTheOptionsCommandsAndExitCodes) {
  const Outcome run = runInProcess({"--help"});
  EXPECT_EQ(run.code, 0);
  // Each fragment must appear somewhere in the help text, including the exit codes 3 and 4.
  for (const char* part :
       {"--web-host", "--static-host", "--cookies", "--pace-scale", "whoami", "Exit codes",
        "curl -c FILE", "Ctrl-C", "--dry-run", "--json", "--per-task", "--paths-from",
        "--include-folders", "3 the login expired", "4 the service"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace netdisk::cli
