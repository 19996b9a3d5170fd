#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/request_pace.h"
#include "web/endpoints.h"

namespace netdisk::cli {

/// The global options and the subcommand with its arguments (as given: UTF-8).
struct CliOptions {
  ServiceHosts hosts;
  std::string cookiesFile;  // empty: no session
  double paceScale = 1.0;
  PaceMode pace = PaceMode::Service;
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> args;
};

/// Parses the global options up to the subcommand name; gives an error text (empty on success).
std::string parseOptions(const std::vector<std::string>& argv, CliOptions& options);

}  // namespace netdisk::cli
