/*
 * Prepares the standard streams, the console and the signal handlers, then runs the command line
 * on the UTF-8 arguments and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/console_ports.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  netdisk::platform::guardStandardStreams();
  netdisk::platform::prepareConsole();
  netdisk::cli::ConsolePacer::installSignalHandlers();
  return netdisk::cli::runCli(netdisk::platform::utf8Arguments(argc, argv), std::cout, std::cerr);
}
