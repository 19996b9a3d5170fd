#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace netdisk::cli {

/// The whole of netdisk-batch-cli: `argv` as given (argv[0] first, UTF-8); gives the exit code.
int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

/// The --help text.
std::string helpText();

}  // namespace netdisk::cli
