/*
 * Binds each command button of the main window to its command. All the handlers share one context
 * captured by reference, so the context must outlive them. The three rename buttons differ only in
 * the mode passed.
 */
#include "app/command_wiring.h"

#include "app/main_window.h"
#include "batch/delete_command.h"
#include "batch/rename_batch.h"
#include "search/search_command.h"
#include "session/login_command.h"

namespace netdisk {

void wireCommands(MainWindow& window, CommandContext& ctx) {
  window.setCommand(Command::Login, [&ctx] { loginCommand(ctx); });
  window.setCommand(Command::Search, [&ctx] { searchCommand(ctx); });
  window.setCommand(Command::Replace, [&ctx] { renameCommand(ctx, RenameMode::Replace); });
  window.setCommand(Command::Affix, [&ctx] { renameCommand(ctx, RenameMode::Affix); });
  window.setCommand(Command::Insert, [&ctx] { renameCommand(ctx, RenameMode::Insert); });
  window.setCommand(Command::Delete, [&ctx] { deleteCommand(ctx); });
}

}  // namespace netdisk
