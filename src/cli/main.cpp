#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/console_ports.h"

int main(int argc, char** argv) {
  netdisk::cli::ConsolePacer::installSignalHandlers();
  return netdisk::cli::runCli(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
