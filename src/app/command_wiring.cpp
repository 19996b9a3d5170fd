#include "app/command_wiring.h"

#include "app/main_window.h"
#include "batch/delete_command.h"
#include "batch/rename_batch.h"
#include "session/login_command.h"

namespace netdisk {
namespace {

// Without a session the search logs in itself and runs the short bootstrap; no search follows.
void searchLoginBranch(CommandContext& ctx) {
  if (ctx.state.loggedIn != 0) return;
  ctx.shell.openLoginWindow(ctx.state);
  if (ctx.state.loggedIn == 1) bootstrapSession(ctx, BootstrapForm::Short);
}

}  // namespace

void wireCommands(MainWindow& window, CommandContext& ctx) {
  window.setCommand(Command::Login, [&ctx] { loginCommand(ctx); });
  window.setCommand(Command::Search, [&ctx] { searchLoginBranch(ctx); });
  window.setCommand(Command::Replace, [&ctx] { renameCommand(ctx, RenameMode::Replace); });
  window.setCommand(Command::Affix, [&ctx] { renameCommand(ctx, RenameMode::Affix); });
  window.setCommand(Command::Insert, [&ctx] { renameCommand(ctx, RenameMode::Insert); });
  window.setCommand(Command::Delete, [&ctx] { deleteCommand(ctx); });
}

}  // namespace netdisk
