/*
 * Renames the found names row by row. The mode flag picks the rule, and each row gets its new name
 * from the main window's current inputs. Each sendable row is sent as a task of its own. The found
 * arrays in AppState are read while the loop runs and emptied at its end. renameCommand sets the
 * flags before running the batch, which is what lets runRenameBatch find a mode.
 */
#include "batch/rename_batch.h"

#include <optional>
#include <string>

#include "batch/account_lookup.h"
#include "batch/batch_texts.h"
#include "batch/file_task.h"
#include "batch/row_check.h"
#include "session/login_command.h"

namespace netdisk {
namespace {

std::optional<RenameMode> modeOf(const AppState& state) {
  // The first flag equal to 1 wins, in the order Replace, Affix, Insert; with none set there is no
  // mode and the batch handles no row.
  if (state.modeReplace == 1) return RenameMode::Replace;
  if (state.modeAffix == 1) return RenameMode::Affix;
  if (state.modeInsert == 1) return RenameMode::Insert;
  return std::nullopt;
}

const Text& statusTextOf(RenameMode mode) {
  switch (mode) {
    case RenameMode::Replace:
      return batch_text::replacing();
    case RenameMode::Affix:
      return batch_text::affixing();
    case RenameMode::Insert:
      return batch_text::inserting();
  }
  return batch_text::replacing();
}

// Sends the rename of one row and writes its status; gives the latest answer.
Text renameRow(CommandContext& ctx, int row, const Text& path, const Text& newName,
               int& successCount, const BatchSettings& settings) {
  const std::string body = renameBody(path, newName);
  TaskResult result = runRenameTask(ctx, body, row, successCount, settings);
  const bool outcomeUnknown =
      result.end == TaskEnd::NotSubmitted || result.end == TaskEnd::TimedOut;
  // The account is asked only when the task was never submitted or polling timed out; a true
  // answer marks the row successful, counts it and updates the box.
  if (outcomeUnknown && wasRenamed(ctx, path, newName, settings) == true) {
    // The service carried out a task whose answers were lost, or that polling gave up on.
    ctx.view.setCell(row, kStatusColumn, batch_text::success());
    ++successCount;
    ctx.view.setText(Field::SuccessCount, std::to_string(successCount));
  }
  return std::move(result.answer);
}

}  // namespace

RenameInputs readRenameInputs(const MainView& view) {
  RenameInputs inputs;
  inputs.search = view.text(Field::Keyword);
  inputs.replacement = view.text(Field::Replacement);
  inputs.prefix = view.text(Field::Prefix);
  inputs.suffix = view.text(Field::Suffix);
  inputs.insertText = view.text(Field::InsertText);
  inputs.exclusion = view.text(Field::Exclusion);
  inputs.insertPosition = view.insertPosition();
  return inputs;
}

void runRenameBatch(CommandContext& ctx, const BatchOptions& options) {
  AppState& state = ctx.state;
  MainView& view = ctx.view;
  int successCount = 0;
  view.setText(Field::SuccessCount, "0");

  const std::optional<RenameMode> mode = modeOf(state);
  // The row count is fixed before the loop starts.
  const size_t count = mode ? state.foundNames.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    // Also before the first row: a stop that came during the search sends nothing.
    if (ctx.shell.stopRequested()) break;
    if (i >= state.foundNames.size()) break;  // emptied meanwhile by another command
    const int row = static_cast<int>(i);
    view.scrollToRow(row + 4);  // the row four below the current one

    const Text name = state.foundNames[i];
    const Text path = i < state.foundPaths.size() ? state.foundPaths[i] : Text();
    // The inputs are read again for every row, so edits made during the run change the later rows.
    const NewName next = newNameFor(*mode, name, readRenameInputs(view));
    // newNames grows by one entry per handled row, in row order.
    state.newNames.push_back(next.name);
    view.setCell(row, kNameColumn, next.name);
    view.setCell(row, kPathColumn, path);

    RowOutcome outcome{row, name, next.name, path, {}, {}};
    if (next.excluded) {
      // Counted, but the box shows it only with the next success (as the buttons always did).
      view.setCell(row, kStatusColumn, batch_text::success());
      ++successCount;
    } else if (!rowIsSendable(name, path)) {
      view.setCell(row, kStatusColumn, batch_text::failure());
    } else {
      outcome.answer = renameRow(ctx, row, path, next.name, successCount, options.settings);
      // The random pause follows sent rows only; excluded and unsendable rows move on at once.
      ctx.shell.pause(
          ctx.shell.randomInRange(options.settings.rowPauseLowMs, options.settings.rowPauseHighMs));
    }
    // The status is read back from the cell, so it holds whatever renameRow or the branches above
    // left there.
    outcome.status = view.cell(row, kStatusColumn);
    if (options.onRow) options.onRow(outcome);
  }

  state.foundNames.clear();
  state.foundPaths.clear();
  state.newNames.clear();
  state.foundKeyword.clear();
  view.setText(Field::Status, batch_text::renameFinished());
}

void renameCommand(CommandContext& ctx, RenameMode mode, const BatchOptions& options) {
  AppState& state = ctx.state;
  if (state.loggedIn != 1) {
    loginCommand(ctx);
    return;
  }
  state.modeReplace = mode == RenameMode::Replace ? 1 : 0;
  state.modeAffix = mode == RenameMode::Affix ? 1 : 0;
  state.modeInsert = mode == RenameMode::Insert ? 1 : 0;
  // Exactly one rename flag ends up 1 and the delete flag 0, which modeOf then reads.
  state.modeDelete = 0;
  ctx.view.setText(Field::Status, statusTextOf(mode));
  state.operation = "rename";
  runRenameBatch(ctx, options);
}

}  // namespace netdisk
