#include "batch/delete_command.h"

#include <algorithm>
#include <vector>

#include "batch/batch_texts.h"
#include "batch/file_task.h"
#include "batch/keyword_relist.h"
#include "batch/row_check.h"
#include "session/login_command.h"

namespace netdisk {
namespace {

constexpr std::string_view kSeparator = "\",\"";
constexpr std::string_view kClosing = "\"\"\"";
constexpr std::string_view kSeparatorAndClosing = "\",\"\"\"\"";

Text nameAt(const std::vector<Text>& names, size_t i) {
  return i < names.size() ? names[i] : Text();
}

// Builds the list text in 编辑框删除 from the JSON-escaped paths of `rows`: each path followed by
// `","`, then `"""`, and the six characters `",""""` removed. The paths are joined locally and
// written once, which leaves the box as appending them one by one would.
Text buildListText(MainView& view, const std::vector<Text>& paths,
                   const std::vector<size_t>& rows) {
  Text joined = view.text(Field::DeleteBuffer);
  for (size_t i : rows) joined.append(jsonEscape(paths[i])).append(kSeparator);
  joined.append(kClosing);
  view.setText(Field::DeleteBuffer, joined);
  view.setText(Field::DeleteBuffer,
               replacePairs(view.text(Field::DeleteBuffer), {{kSeparatorAndClosing, ""}}));
  return view.text(Field::DeleteBuffer);
}

}  // namespace

void deleteCommand(CommandContext& ctx, const BatchOptions& options) {
  AppState& state = ctx.state;
  MainView& view = ctx.view;
  if (state.loggedIn != 1) {
    loginCommand(ctx);
    return;
  }

  // The rows as listed now; the waits below keep the window alive, so the arrays are copied.
  const std::vector<Text> paths = state.foundPaths;
  const std::vector<Text> names = state.foundNames;
  const Text keyword = state.foundKeyword;
  std::vector<size_t> listed, unsendable;
  std::vector<bool> isListed(paths.size(), false);
  for (size_t i = 0; i < paths.size(); ++i) {
    isListed[i] = rowIsSendable(nameAt(names, i), paths[i]);
    (isListed[i] ? listed : unsendable).push_back(i);
  }
  auto report = [&](size_t i, const Text& status, const Text& answer) {
    view.setCell(static_cast<int>(i), kStatusColumn, status);
    if (options.onRow) {
      options.onRow(
          {static_cast<int>(i), nameAt(names, i), nameAt(names, i), paths[i], status, answer});
    }
  };

  if (listed.empty()) {
    for (size_t i : unsendable) report(i, batch_text::failure(), {});
    view.setText(Field::Status, batch_text::nothingToDelete());
    return;
  }
  // A stop that came before the command began (during the search) ends it before anything
  // is asked or sent.
  if (ctx.shell.stopRequested()) {
    view.setText(Field::Status, batch_text::deleteStopped());
    return;
  }
  if (!ctx.shell.confirm(batch_text::deleteQuestion(static_cast<int>(listed.size())),
                         batch_text::deleteCaption())) {
    view.setText(Field::Status, batch_text::deleteCancelled());
    return;
  }

  view.setText(Field::DeleteBuffer, "");
  state.modeDelete = 1;
  state.modeReplace = state.modeInsert = state.modeAffix = 0;
  view.setText(Field::Status, batch_text::deleting());
  state.operation = "delete";
  const Text listText = buildListText(view, paths, listed);

  int successCount = 0;
  const TaskResult result =
      runDeleteTask(ctx, deleteBody(listText), successCount, options.settings);

  // A failed, unfinished or unanswered task may still have deleted some of the files: the
  // keyword's search tells which are left. Rows not listed by one keyword cannot be told apart
  // this way, and a file not known to be gone counts as failed.
  std::vector<Presence> presence(paths.size(), Presence::Unknown);
  if (result.end == TaskEnd::Succeeded) {
    presence.assign(paths.size(), Presence::Gone);
  } else if (!keyword.empty()) {
    presence = relistKeyword(ctx, keyword, paths, options.settings);
    // A task that has not ended may still be deleting while the pages are read, and a file that
    // moves up from one page to the one before slips through unseen. A second listing must
    // then agree: when the two differ, the account was changing and no absence is trusted.
    const bool anyGone =
        std::find(presence.begin(), presence.end(), Presence::Gone) != presence.end();
    if (result.end != TaskEnd::Failed && anyGone &&
        relistKeyword(ctx, keyword, paths, options.settings) != presence) {
      for (Presence& p : presence)
        if (p == Presence::Gone) p = Presence::Unknown;
    }
  }
  int succeeded = 0, failed = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const bool deleted = isListed[i] && presence[i] == Presence::Gone;
    report(i, deleted ? batch_text::success() : batch_text::failure(), result.answer);
    ++(deleted ? succeeded : failed);
  }
  view.setText(Field::Status, batch_text::deleteFinished(succeeded, failed));
}

}  // namespace netdisk
