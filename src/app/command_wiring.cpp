#include "app/command_wiring.h"

#include "app/main_window.h"
#include "session/login_command.h"

namespace netdisk {
namespace {

// Without a session the search logs in itself and runs the short bootstrap; no search follows.
void searchLoginBranch(CommandContext& ctx) {
  if (ctx.state.loggedIn != 0) return;
  ctx.shell.openLoginWindow(ctx.state);
  if (ctx.state.loggedIn == 1) bootstrapSession(ctx, BootstrapForm::Short);
}

// A batch button without a session runs the login command and starts no batch.
void batchLoginBranch(CommandContext& ctx) {
  if (ctx.state.loggedIn != 1) loginCommand(ctx);
}

}  // namespace

void wireCommands(MainWindow& window, CommandContext& ctx) {
  window.setCommand(Command::Login, [&ctx] { loginCommand(ctx); });
  window.setCommand(Command::Search, [&ctx] { searchLoginBranch(ctx); });
  window.setCommand(Command::Replace, [&ctx] { batchLoginBranch(ctx); });
  window.setCommand(Command::Affix, [&ctx] { batchLoginBranch(ctx); });
  window.setCommand(Command::Insert, [&ctx] { batchLoginBranch(ctx); });
  window.setCommand(Command::Delete, [&ctx] { batchLoginBranch(ctx); });
}

}  // namespace netdisk
