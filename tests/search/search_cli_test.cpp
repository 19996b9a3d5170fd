// netdisk-batch-cli search, in process, against netdisk-sim over loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/fake_shell.h"
#include "support/sim_process.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk::testing {
namespace {

// Logs in through the simulator's form and writes the session as a Netscape cookie file.
std::string cookieFile(const SimProcess& sim) {
  CookieStore cookies;
  FakeShell shell;
  CurlHttpClient http(cookies, shell);
  http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo");
  const std::string path = sim.tempDir() + "/cookies.txt";
  std::ofstream file(path);
  for (const std::string& line : cookies.netscapeLines()) file << line << '\n';
  return path;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(SearchCliTest, PrintsOneLinePerFileAndTheCount) {
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i)
    paths.push_back("/课程/第" + std::to_string(i) + "讲 资料's 100%.txt");
  paths.push_back("/其他/别的.txt");
  SimProcess sim = SimProcess::withFiles(paths, {"--quiet"});
  const std::string cookies = cookieFile(sim);
  sim.reset(/*keepSessions=*/true);

  std::ostringstream out, err;
  const int code = cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies",
                                cookies, "--pace-scale", "0", "search", "资料", "--pages", "3"},
                               out, err);
  EXPECT_EQ(code, 0) << err.str();
  EXPECT_NE(err.str().find("150 file(s) found"), std::string::npos) << err.str();

  std::set<std::string> expected;
  const nlohmann::json state = sim.state();
  for (const auto& f : state["files"])
    if (f["name"].get<std::string>().find("资料") != std::string::npos)
      expected.insert(f["name"].get<std::string>() + "\t" + f["path"].get<std::string>() +
                      "\t等待");
  const std::vector<std::string> printed = lines(out.str());
  EXPECT_EQ(printed.size(), 150u);
  EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()), expected);

  std::vector<std::string> pages;
  const nlohmann::json requests = sim.requests();
  for (const auto& r : requests)
    if (r["path"] == "/api/search") pages.push_back(r["query"].get<std::string>().substr(0, 64));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("&page=1&"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("&page=2&"), std::string::npos) << pages[1];
}

TEST(SearchCliTest, RefusesMissingArgumentsAndFetchesNothing) {
  SimProcess sim = SimProcess::withFiles({"/a/x.txt"}, {"--quiet"});
  const std::string cookies = cookieFile(sim);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"search", "x"},
                                               {"search", "--pages", "3"},
                                               {"search", "x", "--pages"},
                                               {"search", "x", "y", "--pages", "3"},
                                               {"search", "x", "--pages", "3", "--bogus"}}) {
    std::vector<std::string> argv = {
        "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
        "--pace-scale",      "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    sim.reset(/*keepSessions=*/true);
    EXPECT_EQ(cli::runCli(argv, out, err), 2) << err.str();
    EXPECT_NE(err.str().find("search: "), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
    for (const auto& r : sim.requests()) EXPECT_NE(r["path"], "/api/search");
  }
}

}  // namespace
}  // namespace netdisk::testing
