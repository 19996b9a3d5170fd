/*
 * Builds new work from a recorded run. Undo renames each succeeded row back from where it now
 * stands. Retry sends the failed rows again. Resume first asks the account about rows whose
 * outcome was never learnt, then sends the rest. Each one refills the shared listing in ctx.state
 * and hands it to renameListing or deleteListing, which plan it, ask, and run it. Undo and retry
 * begin a fresh journal from a header copied from the run; resume reopens the run's own journal
 * and passes no folder.
 */
#include "batch/recorded_runs.h"

#include <map>

#include "batch/account_lookup.h"
#include "batch/delete_run.h"
#include "batch/rename_run.h"
#include "batch/task_runner.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// Everything before the last slash: "/a/b.txt" gives "/a", and the root's entry "/x" gives an
// empty text, so joining with "/" in currentPaths still yields "/name".
Text parentOf(const Text& path) { return path.substr(0, path.rfind('/')); }

// The name is taken from the path's last part, so for an undo row it is the current, renamed name,
// while newName is what will be sent.
ListedFile fileAt(const Text& path, const Text& newName, bool isDir) {
  ListedFile file;
  file.path = path;
  file.name = path.substr(path.rfind('/') + 1);
  file.newName = newName;
  file.isDir = isDir;
  return file;
}

// Clears the shown rows and announces every listing row as added, so views show the replay's rows
// instead of the previous listing.
void showListing(CommandContext& ctx) {
  ctx.progress.listingCleared();
  if (!ctx.state.listing.empty()) ctx.progress.rowsAdded(0, ctx.state.listing.size());
}

// Plans the listing (the new names set), asks with the plan's summary and runs it.
ReplayResult renameListing(CommandContext& ctx, const std::string& folder, RunHeader header,
                           std::unique_ptr<RunJournal> journal = nullptr) {
  showListing(ctx);
  const Plan plan = planNames(ctx.state.listing);
  if (!ctx.state.listing.empty()) ctx.progress.rowsChanged(0, ctx.state.listing.size() - 1);
  // An empty plan is refused before the question, so no journal is begun and nothing is sent.
  if (plan.order.empty()) return {Refusal::NothingToDo, {RunEnd::NotStarted, {}}};
  const Question question{renameSummary(plan) + gbk("。开始吗？"), gbk("确认重命名"), Answer::Yes};
  if (ctx.prompts.ask(question) != Answer::Yes) return {Refusal::None, {RunEnd::NotStarted, {}}};
  // A journal passed in (resume) is reused; otherwise one is begun only when a folder is given, so
  // an empty folder with no journal leaves the run unrecorded.
  if (!journal && !folder.empty()) journal = RunJournal::begin(folder, header, ctx.state.listing);
  return {Refusal::None, runRename(ctx, header.rename, plan, journal.get())};
}

ReplayResult deleteListing(CommandContext& ctx, const std::string& folder, RunHeader header,
                           std::unique_ptr<RunJournal> journal = nullptr) {
  showListing(ctx);
  const Plan plan = planDelete(ctx.state.listing, header.remove);
  if (plan.order.empty()) return {Refusal::NothingToDo, {RunEnd::NotStarted, {}}};
  if (ctx.prompts.ask(deleteQuestion(ctx.state.listing, plan)) != Answer::Yes)
    return {Refusal::None, {RunEnd::NotStarted, {}}};
  if (!journal && !folder.empty()) journal = RunJournal::begin(folder, header, ctx.state.listing);
  return {Refusal::None, runDelete(ctx, plan, journal.get())};
}

// Where each row that the run renamed stands now: the renames carried out, in the order they
// were sent, applied to every path (a folder's rename moves what is inside it).
std::vector<Text> currentPaths(const RecordedRun& run) {
  // Example: rows "/a" (folder, to "b") and "/a/x" (to "y"), both succeeded. Row 0 turns the paths
  // into "/b" and "/b/x". Row 1 then renames from "/b/x", its path after row 0, to "/b/y". This is
  // why a later row's old path is read from paths, not from the record.
  std::vector<Text> paths;
  for (const RecordedRow& row : run.rows) paths.push_back(row.path);
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    // Failed and unknown rows count as not renamed and move no path.
    if (row.status != RowStatus::Success) continue;
    const Text from = paths[i];
    const Text to = parentOf(from) + "/" + row.newName;
    for (Text& path : paths) {
      if (path == from) {
        path = to;
      } else if (path.starts_with(from + "/")) {
        path = to + path.substr(from.size());
      }
    }
  }
  return paths;
}

RunHeader replayHeader(CommandContext& ctx, const RecordedRun& run, const char* kind) {
  RunHeader header = run.header;
  header.account = ctx.state.userName;
  header.kind = kind;
  // source names the run this replay came from; the rest of the header, its rename request
  // included, is the run's own.
  header.source = run.header.id;
  header.keyword.clear();
  return header;
}

}  // namespace

std::optional<RecordedRun> findRun(const std::string& folder, const std::string& id,
                                   bool interruptedOnly) {
  // Takes the first run listRuns yields that passes. With an id, that is the first run with that
  // id. With no id, it is the first run at all, or with interruptedOnly the first that has not
  // ended.
  for (RecordedRun& run : listRuns(folder)) {
    if (!id.empty() && run.header.id != id) continue;
    if (id.empty() && interruptedOnly && run.ended()) continue;
    return std::move(run);
  }
  return std::nullopt;
}

ReplayResult undoRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  // Delete runs are refused before the listing is touched.
  if (run.header.operation == Operation::Delete) return {Refusal::DeleteRun, {}};
  const std::vector<Text> paths = currentPaths(run);
  Listing& listing = ctx.state.listing;
  // The listing is emptied and refilled with only the succeeded rows, each at its current path
  // with its old name as the name to send.
  listing.reset({});
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.status == RowStatus::Success) listing.append(fileAt(paths[i], row.name, row.isDir));
  }
  // No succeeded row: refused with an empty RunResult, before any question.
  if (listing.empty()) return {Refusal::NothingToDo, {}};
  return renameListing(ctx, folder, replayHeader(ctx, run, "undo"));
}

ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  Listing& listing = ctx.state.listing;
  listing.reset({});
  for (const RecordedRow& row : run.rows) {
    // Failed rows go again from their recorded path with the recorded new name; unknown and
    // never-sent rows are left out.
    if (row.status == RowStatus::Failed) listing.append(fileAt(row.path, row.newName, row.isDir));
  }
  if (listing.empty()) return {Refusal::NothingToDo, {}};
  const RunHeader header = replayHeader(ctx, run, "retry");
  // The recorded operation picks the runner; a delete retry plans with the remove request copied
  // from the run's header.
  if (run.header.operation == Operation::Delete) return deleteListing(ctx, folder, header);
  return renameListing(ctx, folder, header);
}

ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run) {
  // An ended run is refused at once, before any lookup.
  if (run.ended()) return {Refusal::Ended, {}};
  const bool renaming = run.header.operation == Operation::Rename;
  // Rows sent whose outcome never came: the account tells what became of them.
  std::vector<std::size_t> unsettled;
  std::vector<PendingRename> pending;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (!run.rows[i].outcomeUnknown()) continue;
    unsettled.push_back(i);
    // unsettled[k] and pending[k] line up, so the k-th answer of settleRenames belongs to row
    // unsettled[k].
    pending.push_back({run.rows[i].path, run.rows[i].newName});
  }
  std::map<std::size_t, RowStatus> settled;
  if (!pending.empty()) {
    ctx.progress.status(gbk("正在确认上次未确认的文件……"));
    if (renaming) {
      // Renamed::No leaves the row out of settled, so it is sent again below.
      const std::vector<Renamed> renamed = settleRenames(ctx, pending, renamePolicy(1));
      for (std::size_t k = 0; k < unsettled.size(); ++k) {
        if (renamed[k] == Renamed::Yes) settled[unsettled[k]] = RowStatus::Success;
        if (renamed[k] == Renamed::Unknown) settled[unsettled[k]] = RowStatus::Unknown;
      }
    } else {
      for (const std::size_t i : unsettled) {
        const Presence presence = lookUpPath(ctx, run.rows[i].path);
        // Gone means the delete was carried out; a path still present stays unsettled and is
        // deleted again.
        if (presence == Presence::Gone) settled[i] = RowStatus::Success;
        if (presence == Presence::Unknown) settled[i] = RowStatus::Unknown;
      }
    }
  }
  // To send: rows never sent, and those still under their old name.
  Listing& listing = ctx.state.listing;
  listing.reset({});
  std::vector<std::size_t> recorded;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    // Sent are the rows never sent, plus the unknown rows the lookup found not renamed or still
    // present. Rows settled as Success or Unknown are only recorded.
    const bool send = row.notSent() || (row.outcomeUnknown() && !settled.count(i));
    if (!send) continue;
    listing.append(fileAt(row.path, renaming ? row.newName : row.name, row.isDir));
    // recorded maps listing row i to the run's row recorded[i], so the resumed journal writes
    // outcomes onto the run's own rows.
    recorded.push_back(i);
  }
  std::unique_ptr<RunJournal> journal = RunJournal::resume(run, recorded);
  for (const auto& [row, status] : settled) {
    // Without a journal the settled outcomes are written nowhere.
    if (!journal) break;
    ListedFile file = fileAt(run.rows[row].path, run.rows[row].newName, run.rows[row].isDir);
    file.status = status;
    file.note = status == RowStatus::Unknown ? RowNote::NoAnswer : RowNote::None;
    journal->decidedRecorded(row, file);
  }
  // When everything was settled, the journal is ended as finished and NothingToDo returned without
  // sending anything.
  if (listing.empty()) {
    if (journal) journal->end("finished");
    return {Refusal::NothingToDo, {}};
  }
  // An empty folder keeps renameListing and deleteListing from beginning a second journal.
  return renaming ? renameListing(ctx, {}, run.header, std::move(journal))
                  : deleteListing(ctx, {}, run.header, std::move(journal));
}

Text refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::DeleteRun:
      return gbk("删除不能撤销：删除的文件在网盘的回收站中，请在那里还原");
    case Refusal::NothingToDo:
      return gbk("没有需要处理的文件");
    case Refusal::Ended:
      return gbk("这次操作已经完成，无需继续");
    case Refusal::None:
      break;
  }
  // Refusal::None gives an empty text.
  return {};
}

}  // namespace netdisk
