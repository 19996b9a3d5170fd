// netdisk-sim: serves the simulated service until SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "demo_data.h"
#include "options.h"
#include "recording_server.h"
#include "simulator.h"

using namespace netdisk::sim;

int main(int argc, char** argv) {
  // Exit status is 0 for help, 2 for bad options or data, and 1 when the port cannot be bound.
  // Help is checked first, so it wins when --help came before an option that failed.
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::cout << usageText();
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "netdisk-sim: " << parsed.error << " (see --help)\n";
    return 2;
  }
  const Options& options = parsed.options;

  std::vector<std::string> paths;
  try {
    // Sources are appended in this order: demo, data file, generated files, then tree. A generated
    // count of 0 adds nothing.
    if (options.demo) paths = demoPaths();
    if (!options.dataFile.empty()) {
      for (auto& p : readDataFile(options.dataFile)) paths.push_back(std::move(p));
    }
    for (auto& p : generatedPaths(options.files)) paths.push_back(std::move(p));
    if (options.treeFolders > 0)
      for (auto& p : treePaths(options.treeFiles, options.treeFolders))
        paths.push_back(std::move(p));
  } catch (const std::exception& e) {
    std::cerr << "netdisk-sim: " << e.what() << "\n";
    return 2;
  }

  // Signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The signals are blocked before any thread starts, so only sigwait receives SIGTERM and SIGINT.
  // SIGPIPE is ignored so that a write to a closed socket returns an error instead of ending the
  // process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // sim is declared before server, so it outlives the server and the onExchange callback that
  // refers to it.
  Simulator sim(options, paths);
  RecordingServer server;
  server.onExchange = [&sim](const RawExchange& exchange) { sim.observe(exchange); };
  installRoutes(sim, server);

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(options.host);
  } else if (!server.bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "netdisk-sim: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  // The port is printed alone and flushed by endl, so a harness can read the chosen port when port
  // 0 was asked for.
  std::cout << port << std::endl;
  std::fprintf(stderr, "netdisk-sim: listening on http://%s:%d with %zu files\n",
               options.host.c_str(), port, sim.firstAccount().fileCount());

  std::thread listener([&server] {
    server.listen_after_bind();
    kill(getpid(), SIGTERM);  // ends the wait below also when listening stops by itself
  });
  if (options.exitWithStdin) {
    // Reads until end of input or an error, then raises the same signal main waits for.
    std::thread([] {
      char buf[256];
      while (read(STDIN_FILENO, buf, sizeof(buf)) > 0) {
      }
      kill(getpid(), SIGTERM);
    }).detach();
  }
  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  // Shutdown makes listen_after_bind return. The SIGTERM the listener then sends stays blocked and
  // is not waited for.
  server.shutdown();
  listener.join();
  if (!options.quiet) std::fputs("netdisk-sim: stopped\n", stderr);
  return 0;
}
