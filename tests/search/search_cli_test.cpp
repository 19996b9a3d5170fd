// netdisk-batch-cli search, in process, against netdisk-sim over loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/cookie_file.h"

namespace netdisk::testing {
namespace {

// getline splits at each '\n' and yields no empty element after a trailing newline, so the size
// equals the number of printed rows; empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// 150 matching names carry an apostrophe, a percent sign, spaces and Chinese text, and one file
// elsewhere does not match. With 100 rows per page the service runs out after page 2, so only two
// requests are expected even though --pages allows 3.
TEST(SearchCliTest, PrintsOneLinePerFileAndTheCount) {
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i)
    paths.push_back("/课程/第" + std::to_string(i) + "讲 资料's 100%.txt");
  paths.push_back("/其他/别的.txt");
  SimProcess sim = SimProcess::withFiles(paths, {"--quiet"});
  const std::string cookies = cookieFileFor(sim);

  std::ostringstream out, err;
  const int code = cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies",
                                cookies, "--pace-scale", "0", "search", "资料", "--pages", "3"},
                               out, err);
  EXPECT_EQ(code, 0) << err.str();
  // The count goes to the error stream; the output stream holds only the file rows, one per line.
  EXPECT_NE(err.str().find("150 file(s) found"), std::string::npos) << err.str();

  // Expected rows come from the simulator's own state rather than from `paths`. Each row is name,
  // tab, path, tab, the waiting status 等待, tab and an empty last field.
  std::set<std::string> expected;
  const nlohmann::json state = sim.state();
  for (const auto& f : state["files"])
    if (f["name"].get<std::string>().find("资料") != std::string::npos)
      expected.insert(f["name"].get<std::string>() + "\t" + f["path"].get<std::string>() +
                      "\t等待\t");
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

// Each argument set is malformed in a different way: no keyword, a negative or partly numeric page
// count, a missing value, two keywords, or an unknown option. Every set must exit with 2, write a
// "search: " message, print nothing and send no search request.
TEST(SearchCliTest, RefusesMissingArgumentsAndFetchesNothing) {
  SimProcess sim = SimProcess::withFiles({"/a/x.txt"}, {"--quiet"});
  const std::string cookies = cookieFileFor(sim);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"search", "--pages", "3"},
                                               {"search", "x", "--pages", "-1"},
                                               {"search", "x", "--pages", "3x"},
                                               {"search", "x", "--pages"},
                                               {"search", "x", "y", "--pages", "3"},
                                               {"search", "x", "--pages", "3", "--bogus"}}) {
    std::vector<std::string> argv = {
        "netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
        "--pace-scale",      "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    // Resetting before each set limits the request check below to this set's requests, while the
    // kept sessions leave the cookie file usable.
    sim.reset(/*keepSessions=*/true);
    EXPECT_EQ(cli::runCli(argv, out, err), 2) << err.str();
    EXPECT_NE(err.str().find("search: "), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
    for (const auto& r : sim.requests()) EXPECT_NE(r["path"], "/api/search");
  }
}

// One name holds a double quote, a backslash and a real tab, the other Chinese text. Each JSON
// line must parse on its own, so the quote, backslash and tab must arrive escaped and the name
// must come back unchanged.
TEST(SearchCliTest, JsonRowsCarryEveryFieldEscaped) {
  SimProcess sim = SimProcess::withFiles({"/a/x\"y\\z\tk9.txt", "/b/k9 旅.txt"}, {"--quiet"});
  const std::string cookies = cookieFileFor(sim);
  std::ostringstream out, err;
  ASSERT_EQ(cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
                         "--pace-scale", "0", "search", "--json", "k9"},
                        out, err),
            0)
      << err.str();
  const std::vector<std::string> printed = lines(out.str());
  ASSERT_EQ(printed.size(), 2u);
  std::set<std::string> names;
  for (size_t i = 0; i < printed.size(); ++i) {
    const nlohmann::json row = nlohmann::json::parse(printed[i]);
    // Rows are numbered from 0 in output order; the remaining fields are what a fresh search row
    // holds before any action.
    EXPECT_EQ(row["row"], i);
    EXPECT_TRUE(row["newName"].is_null());
    EXPECT_EQ(row["check"], "ok");
    EXPECT_EQ(row["status"], "waiting");
    EXPECT_TRUE(row["errno"].is_null());
    EXPECT_TRUE(row["reason"].is_null());
    // What the service tells of each file: its size, its four times and its md5.
    EXPECT_GE(row["size"].get<long long>(), 0);
    for (const char* time : {"mtime", "ctime", "localMtime", "localCtime"})
      EXPECT_GT(row[time].get<long long>(), 1000000000) << time;
    EXPECT_EQ(row["md5"].get<std::string>().size(), 32u);
    names.insert(row["name"].get<std::string>());
  }
  EXPECT_EQ(names, (std::set<std::string>{"x\"y\\z\tk9.txt", "k9 旅.txt"}));

  // Tab-separated, the tab inside the name is written as \t and keeps the row on one line.
  std::ostringstream tabs, tabsErr;
  // The exit code is not checked here. In the literal, "\\t" is a backslash followed by t; the
  // quote and backslash in the name stay as they are.
  cli::runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
               "--pace-scale", "0", "search", "k9"},
              tabs, tabsErr);
  EXPECT_NE(tabs.str().find("x\"y\\z\\tk9.txt\t/a/x\"y\\z\\tk9.txt\t等待\t\n"), std::string::npos)
      << tabs.str();
}

}  // namespace
}  // namespace netdisk::testing
