/*
 * Runs the ui subcommand. It checks its options, binds the page server and prints the address on
 * out and a note on err. It may open a browser, then serves until the page quits or a stop is
 * asked.
 */
#include "cli/ui_subcommand.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "cli/command_args.h"
#include "page/page_server.h"
#include "plan/presets.h"
#include "platform/platform.h"

namespace netdisk::cli {

int runUi(CliContext& cli) {
  const std::optional<CommandArgs> args =
      parseCommandArgs(cli, "ui", {{"--port"}, {"--no-browser"}, false, "nothing"});
  if (!args) return kExitUsage;
  // A positional word is a usage error: the page takes options only.
  if (args->word) return usageError(cli, "ui", "takes no keyword");
  int port = 0;
  if (args->values.count("--port")) {
    // 0 is accepted and leaves the choice of a free port to bind.
    const std::optional<int> given =
        wholeNumber(cli, "ui", "--port", args->value("--port"), 0, 65535);
    if (!given) return kExitUsage;
    port = *given;
  }

  page::PageOptions options{
      cli.options.hosts, cli.options.paceScale, cli.options.pace, cli.journalFolder, {},
      presetsFile()};
  // Without a state home the login file stays unset, and the server is still built.
  if (const std::string home = platform::stateHome(); !home.empty())
    options.loginFile = home + "/netdisk-batch/login.txt";
  page::PageServer server(std::move(options));
  std::string why;
  if (!server.bind(port, why)) {
    cli.err << "netdisk-batch-cli: ui: " << why << "\n";
    return kExitFailed;
  }
  const std::string address = server.startAddress();
  // std::endl flushes, so a program reading out gets the address before serve blocks.
  cli.out << address << std::endl;
  cli.err << "netdisk-batch-cli: 在浏览器中打开上面的地址 / open the address above in a browser "
             "(it is good once); Ctrl-C or 退出 on the page ends the program\n";
  if (!args->has("--no-browser") && !platform::openBrowser(address))
    cli.err << "netdisk-batch-cli: ui: no browser could be started; open the address yourself\n";

  // Ctrl-C (or a hang-up, a termination), or 退出 on the page, ends the server: the running command
  // stops after its current request, as on the command line (a second Ctrl-C gives that request up
  // too).
  std::atomic<bool> served{false};
  // Polls every 100 ms for the end of serving, a stop on the pacer, or the page's quit, then asks
  // the server to finish. The abort callback lets a second Ctrl-C give up the current request too.
  std::thread watcher([&] {
    while (!served && !cli.command.pacer.stopRequested() && !server.quitAsked())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.finish([] { return ConsolePacer::abortAsked(); });
  });
  server.serve();
  // Set after serve returns, so the watcher's loop ends even when serving stopped on its own, and
  // join does not wait forever.
  served = true;
  watcher.join();
  return kExitOk;
}

}  // namespace netdisk::cli
