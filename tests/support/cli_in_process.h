#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/sim_process.h"

// netdisk-batch-cli run in the test's own process (link netdisk_cli), and what it printed.
namespace netdisk::testing {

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

/// The command line with these arguments (after the program's name).
inline CliRun runCliHere(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"netdisk-batch-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int code = cli::runCli(argv, out, err);
  return {code, out.str(), err.str()};
}

/// The same against `sim`, logged in by the cookie file `cookies`, unpaced.
inline CliRun runCliAgainst(const SimProcess& sim, const std::string& cookies,
                            const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"--web-host", sim.baseUrl(),  "--cookies",
                                   cookies,      "--pace-scale", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCliHere(argv);
}

}  // namespace netdisk::testing
