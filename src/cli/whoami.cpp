#include "cli/whoami.h"

namespace netdisk::cli {

int runWhoami(CliContext& cli) {
  if (!cli.args.empty()) {
    cli.err << "netdisk-batch-cli: whoami takes no arguments\n";
    return kExitUsage;
  }
  const AppState& state = cli.command.state;
  cli.out << CliContext::terminal(state.bdstoken) << "\n"
          << CliContext::terminal(state.userName) << "\n"
          << CliContext::terminal(state.appId) << "\n";
  return state.bdstoken.empty() ? kExitFailed : kExitOk;
}

}  // namespace netdisk::cli
