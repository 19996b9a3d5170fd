#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

// netdisk-batch-cli run in process against a netdisk-sim of its own, its runs recorded in a
// folder of the test's own.
namespace netdisk {

using testing::cookieFileFor;
using testing::SimProcess;

struct CliRun {
  int code;
  std::string out, err;

  std::vector<nlohmann::json> jsonRows() const {
    std::vector<nlohmann::json> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) rows.push_back(nlohmann::json::parse(line));
    return rows;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

class BatchCli : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& files, std::vector<std::string> simArgs = {}) {
    simArgs.push_back("--quiet");
    sim = std::make_unique<SimProcess>(SimProcess::withFiles(files, simArgs));
    cookieFile = cookieFileFor(*sim);
    // Each test records its runs in a folder of its own.
    setenv("XDG_STATE_HOME", (sim->tempDir() + "/state").c_str(), 1);
  }

  CliRun run(std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "netdisk-batch-cli", "--web-host", sim->baseUrl(), "--cookies", cookieFile,
        "--pace-scale",      "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int code = cli::runCli(argv, out, err);
    return {code, out.str(), err.str()};
  }

  std::set<std::string> files() const {
    const std::vector<std::string> paths = sim->filePaths();
    return {paths.begin(), paths.end()};
  }
  int fileManagerRequests() const {
    int n = 0;
    for (const auto& request : sim->requests()) n += request["path"] == "/api/filemanager";
    return n;
  }

  std::unique_ptr<SimProcess> sim;
  std::string cookieFile;
};

}  // namespace netdisk
