#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/console_shell.h"

int main(int argc, char** argv) {
  netdisk::cli::ConsoleShell::installInterruptHandler();
  return netdisk::cli::runCli(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
