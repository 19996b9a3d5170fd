/*
 * Opens the session and prints its bdstoken, user name and app id, one per line; it fails when the
 * home page gave no user name.
 */
#include "cli/whoami.h"

namespace netdisk::cli {

int runWhoami(CliContext& cli) {
  if (!cli.args.empty()) {
    cli.err << "netdisk-batch-cli: whoami takes no arguments\n";
    return kExitUsage;
  }
  // Arguments are checked before the session opens, so a usage error sends nothing.
  if (const int code = cli.openSession(); code != kExitOk) return code;
  const AppState& state = cli.command.state;
  cli.out << CliContext::terminal(state.sessionValues.bdstoken) << "\n"
          << CliContext::terminal(state.sessionValues.userName) << "\n"
          << CliContext::terminal(state.sessionValues.appId) << "\n";
  // The values are printed even in this case.
  if (state.sessionValues.userName.empty()) {
    cli.err << "netdisk-batch-cli: whoami: the home page named no user\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace netdisk::cli
