#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_in_process.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

// netdisk-batch-cli run in process against a netdisk-sim of its own, its runs recorded in a
// folder of the test's own.
namespace netdisk {

using testing::CliRun;
using testing::cookieFileFor;
using testing::SimProcess;

class BatchCli : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& files, std::vector<std::string> simArgs = {}) {
    simArgs.push_back("--quiet");
    sim = std::make_unique<SimProcess>(SimProcess::withFiles(files, simArgs));
    cookieFile = cookieFileFor(*sim);
    // Each test records its runs in a folder of its own.
    setenv("XDG_STATE_HOME", (sim->tempDir() + "/state").c_str(), 1);
  }

  CliRun run(const std::vector<std::string>& args) {
    return testing::runCliAgainst(*sim, cookieFile, args);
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
