#include "batch/replays.h"

#include <algorithm>

#include "batch/batch_commands.h"
#include "batch/destinations.h"
#include "batch/folder_lookup.h"
#include "batch/pipeline.h"
#include "batch/run_actions.h"
#include "journal/run_reader.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// Where each recorded row stands now: the renames the run carried out applied (a folder's
// rename moves what is inside it). A rename whose outcome was never learnt counts as carried
// out when `unknownDone` (an undo looks for the file there first), else as not. A delete's and
// a restore's rows are named by the paths they had.
std::vector<Text> currentPaths(const RecordedRun& run, bool unknownDone) {
  std::vector<Text> paths;
  for (const RecordedRow& row : run.rows) paths.push_back(row.path);
  const Operation operation = run.header.operation;
  if (operation != Operation::Rename && operation != Operation::Move) return paths;
  std::vector<RowMove> moves;
  for (const RecordedRow& row : run.rows) {
    const RowStatus status = row.shownOutcome().status;
    const bool moved =
        status == RowStatus::Success || (unknownDone && status == RowStatus::Unknown);
    moves.push_back(
        {row.path, row.newName, row.isDir, moved ? Fate::Done : Fate::Stayed, row.dest});
  }
  // A ring's row whose second step went is where that step took it.
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const std::optional<std::size_t> first = run.rows[i].firstStep;
    if (!first || moves[i].fate != Fate::Done || moves[*first].fate != Fate::Done) continue;
    moves[*first].newName = moves[i].newName;
    moves[*first].dest = moves[i].dest;
  }
  const RunPlaces places(operation, moves);
  for (std::size_t i = 0; i < run.rows.size(); ++i)
    if (!run.rows[i].path.empty()) paths[i] = places.after(i).value_or(run.rows[i].path);
  return paths;
}

// The run with the outcome of each second step that was sent without one looked up: the file
// still has its temporary name (the step was not carried out), or it has left it (it was).
// A second step whose folder cannot be read stays unknown.
RecordedRun withSecondStepsLookedUp(CommandContext& ctx, const RecordedRun& run) {
  RecordedRun known = run;
  for (RecordedRow& row : known.rows) {
    if (!row.firstStep || !row.outcomeUnknown() || row.path.empty()) continue;
    const RecordedRow& first = run.rows[*row.firstStep];
    const std::size_t slash = row.path.rfind('/');
    int requests = 0;
    const FolderContent content = listFolder(ctx, row.path.substr(0, slash), requests, 3);
    if (!content.complete) continue;
    const auto entry = content.entries.find(row.path.substr(slash + 1));
    const bool stillThere =
        entry != content.entries.end() && (first.fsId == 0 || entry->second.fsId == first.fsId);
    row.outcome = stillThere ? RowOutcome{RowStatus::Failed, std::nullopt, RowNote::NotDone}
                             : RowOutcome{RowStatus::Success, std::nullopt, RowNote::Confirmed};
  }
  return known;
}

// The folder of a path ("/" for the root's entries).
Text parentFolder(const Text& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? Text("/") : path.substr(0, slash);
}

// A replay's own rows: recorded rows at the paths they have now, with the names they get.
struct ReplayRows {
  Listing listing;
  std::vector<Text> newNames;
  std::vector<Text> dests;            // a move's or copy's destination folders
  std::vector<std::size_t> recorded;  // listing row -> recorded row
  std::vector<std::size_t> unknown;   // listing rows whose outcome was never learnt
};

// addRow's `idFrom` for the row's own id.
constexpr std::size_t kOwnId = kNoRow - 1;

// Adds recorded row `index` at `path`, to get `newName` (in `dest`, a move's or copy's). The
// file's id is that of recorded row `idFrom` (a ring's first step's: its second step's row has
// none); kNoRow: none (a copy is not the listed file).
void addRow(ReplayRows& replay, const RecordedRun& run, std::size_t index, const Text& path,
            const Text& newName, const Text& dest = {}, std::size_t idFrom = kOwnId) {
  const RecordedRow& row = run.rows[index];
  if (path.empty() || row.path.empty()) return;  // its line was lost: nothing is known to act on
  ListedFile file;
  file.path = path;
  file.name = path.substr(path.rfind('/') + 1);
  if (idFrom == kOwnId) idFrom = index;
  file.fsId = idFrom == kNoRow ? 0 : run.rows[idFrom].fsId;
  file.isDir = row.isDir;
  const std::size_t at = replay.listing.size();
  if (!replay.listing.append(std::move(file))) return;
  replay.newNames.push_back(newName);
  replay.dests.push_back(dest);
  replay.recorded.push_back(index);
  if (row.outcomeUnknown()) replay.unknown.push_back(at);
}

RunHeader replayHeader(const CommandContext& ctx, const RecordedRun& run, Operation operation,
                       RunKind kind) {
  RunHeader header = run.header;
  header.account = ctx.state.sessionValues.userName;
  header.host = ctx.hosts.web;
  header.operation = operation;
  header.kind = kind;
  header.source = run.header.id;
  header.keyword.clear();
  header.remove.includeFolders = true;  // a replay acts on the rows the run listed, folders too
  return header;
}

// For each replay row, the replay row of its first step (when both steps of a ring's row go
// again), else kNoRow.
std::vector<std::size_t> firstStepsOf(const RecordedRun& run, const ReplayRows& rows) {
  std::vector<std::size_t> steps(rows.recorded.size(), kNoRow);
  std::unordered_map<std::size_t, std::size_t> at;  // recorded row -> replay row
  for (std::size_t i = 0; i < rows.recorded.size(); ++i) at[rows.recorded[i]] = i;
  for (std::size_t i = 0; i < rows.recorded.size(); ++i) {
    const std::optional<std::size_t> first = run.rows[rows.recorded[i]].firstStep;
    if (!first) continue;
    const auto found = at.find(*first);
    if (found != at.end()) steps[i] = found->second;
  }
  return steps;
}

// The job of a replay: the rows renamed to their new names, deleted, or restored.
BatchJob replayJob(const RecordedRun& run, Operation operation, ReplayRows rows) {
  BatchJob job;
  const std::vector<std::size_t> firstSteps = firstStepsOf(run, rows);
  auto batch = std::make_shared<Batch>();
  batch->listing = std::move(rows.listing);
  switch (operation) {
    case Operation::Delete:
      batch->plan = planDelete(batch->listing, DeleteRequest{true, {}});
      job.question = deleteQuestion(batch->listing, batch->plan);
      job.texts = {gbk("删除中……"), gbk("删除结束："), gbk("没有需要处理的文件"),
                   gbk("已取消删除")};
      break;
    case Operation::Restore:
      batch->plan = planRestore(batch->listing);
      job.question = restoreQuestion(batch->listing, batch->plan);
      job.texts = {gbk("还原中……"), gbk("还原结束："), gbk("没有需要还原的文件"),
                   gbk("已取消还原")};
      break;
    case Operation::Rename:
      batch->plan = planNames(batch->listing, std::move(rows.newNames), firstSteps);
      job.question = renameQuestion(batch->listing, batch->plan);
      job.texts = {gbk("重命名中……"), gbk("已重命名结束："), gbk("没有需要处理的文件"),
                   gbk("已取消重命名")};
      break;
    case Operation::Move:
    case Operation::Copy: {
      const bool copy = operation == Operation::Copy;
      batch->plan = planPlaces(batch->listing, operation, std::move(rows.newNames),
                               std::move(rows.dests), firstSteps);
      job.question = placeQuestion(batch->listing, batch->plan, {});
      job.texts = {gbk(copy ? "复制中……" : "移动中……"), gbk(copy ? "复制结束：" : "移动结束："),
                   gbk("没有需要处理的文件"), gbk(copy ? "已取消复制" : "已取消移动")};
      break;
    }
  }
  // Rows whose outcome was never learnt are looked up before anything of them is sent.
  for (const std::size_t row : rows.unknown)
    if (batch->plan.rows[row].check == Check::Ok && batch->plan.rows[row].carrier == kNoRow)
      job.settleFirst.push_back(row);
  job.recordedRows = std::move(rows.recorded);
  job.batch = std::move(batch);
  // A rename goes as many files a task as the run did; the other operations 100 a task.
  if (givesNames(operation))
    job.perTask = static_cast<std::size_t>(std::max(run.header.rename.perTask, 1));
  return job;
}

// A move or copy sent again makes the destination folders that are missing now (a run cut
// short before it made them, a folder removed since).
void makeMissingDestinations(CommandContext& ctx, BatchJob& job) {
  const Batch& batch = *job.batch;
  if (!placesRows(batch.plan.operation) || batch.plan.order.empty()) return;
  const std::shared_ptr<FolderNames> names =
      listDestinations(ctx, destFolders(batch.plan), batch.listing);
  job.makeFolders = foldersToMake(batch.plan, *names);
}

ReplayResult refusedWith(Refusal refusal, bool damagedRecord = false) {
  ReplayResult result;
  result.refusal = refusal;
  result.damagedRecord = damagedRecord;
  return result;
}

// Whether the logged-in account may act on the run (the session stands).
Refusal ownership(const CommandContext& ctx, const RecordedRun& run) {
  if (run.foreignId) return Refusal::ForeignId;
  // A run whose account is not recorded is nobody's: it is not acted on.
  if (run.header.account.empty() || run.header.account != ctx.state.sessionValues.userName)
    return Refusal::OtherAccount;
  if (!run.header.host.empty() && run.header.host != ctx.hosts.web) return Refusal::OtherAccount;
  return Refusal::None;
}

// Why the replay of `run` cannot go on: no session (NotStarted), or not the account's own run.
std::optional<ReplayResult> refusedFor(CommandContext& ctx, const RecordedRun& run) {
  if (!ensureSession(ctx)) return ReplayResult{};
  if (const Refusal refusal = ownership(ctx, run); refusal != Refusal::None)
    return refusedWith(refusal);
  return std::nullopt;
}

// The whole of `run` as views show a batch: every row it recorded with its planned name, its
// check and its outcome now, the replay's outcomes (`replay`, its rows' recorded rows in
// `recorded`) in place of the run's where the replay sent the row.
std::shared_ptr<const Batch> wholeRunOf(const RecordedRun& run, const Batch* replay,
                                        const std::vector<std::size_t>& recorded) {
  std::vector<RowOutcome> outcomes;
  for (const RecordedRow& row : run.rows) outcomes.push_back(row.shownOutcome());
  for (std::size_t i = 0; replay && i < recorded.size() && i < replay->run.rows.size(); ++i) {
    const RowOutcome& outcome = replay->run.rows[i];
    // A row the replay did not send keeps what the run said of it.
    if (outcome.status != RowStatus::Skipped && outcome.status != RowStatus::Waiting)
      outcomes[recorded[i]] = outcome;
  }
  auto batch = std::make_shared<Batch>();
  batch->listing = Listing(run.header.keyword);
  batch->plan.operation = run.header.operation;
  batch->run.recordId = run.header.id;
  batch->run.end = run.end.value_or(RunEnd::NotStarted);
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.path.empty()) continue;  // its line was lost
    ListedFile file;
    file.name = row.name;
    file.path = row.path;
    file.fsId = row.fsId;
    file.isDir = row.isDir;
    if (!batch->listing.append(std::move(file))) continue;
    PlannedRow planned;
    planned.newName = row.newName.empty() ? row.name : row.newName;
    planned.check = row.check;
    batch->plan.rows.push_back(std::move(planned));
    batch->run.rows.push_back(outcomes[i]);
    if (std::size_t* n = tallyOf(batch->run.totals, outcomes[i].status)) ++*n;
  }
  return batch;
}

ReplayResult runReplay(CommandContext& ctx, const RecordedRun& run, BatchJob job) {
  ReplayResult result;
  result.damagedRecord = run.missingRows() > 0;
  const bool nothing = job.batch->plan.order.empty() && job.settleFirst.empty();
  const bool continues = job.continues != nullptr;
  const bool retry = job.header.kind == RunKind::Retry;
  const std::vector<std::size_t> recorded = job.recordedRows;
  result.run = runBatch(ctx, std::move(job));
  if (nothing) result.refusal = Refusal::NothingToDo;
  result.wholeRun = result.run.totals;
  if (continues) {
    if (const std::optional<RecordedRun> after = readRun(run.file))
      result.whole = wholeRunOf(*after, nullptr, {});
  } else if (retry && result.run.batch) {
    result.whole = wholeRunOf(run, result.run.batch.get(), recorded);
  }
  if (result.whole) result.wholeRun = result.whole->run.totals;
  return result;
}

}  // namespace

std::optional<RecordedRun> findRun(const std::string& folder, const std::string& id,
                                   bool interruptedOnly) {
  for (RecordedRun& run : listRuns(folder)) {
    if (!id.empty() && run.header.id != id) continue;
    if (id.empty() && interruptedOnly && (run.ended() || run.neverSent())) continue;
    return std::move(run);
  }
  return std::nullopt;
}

bool undoDeletes(const RecordedRun& run) {
  return run.header.operation == Operation::Restore || run.header.operation == Operation::Copy;
}

ReplayResult undoRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  if (std::optional<ReplayResult> refused = refusedFor(ctx, run)) return *refused;
  // A run is taken back once: its undo may be retried, resumed or undone in turn.
  const std::vector<RecordedRun> runs = listRuns(folder);
  if (const RecordedRun* undo = undoOf(run, runs)) {
    ReplayResult refused = refusedWith(Refusal::AlreadyUndone);
    refused.undoneBy = undo->header.id;
    return refused;
  }
  const RecordedRun known = withSecondStepsLookedUp(ctx, run);
  const std::vector<Text> paths = currentPaths(known, /*unknownDone=*/true);
  const auto carriedOut = [&](std::size_t i) {
    const RowStatus status = known.rows[i].shownOutcome().status;
    return status == RowStatus::Success || status == RowStatus::Unknown;
  };
  // A row that went in two steps goes back in one: from where its second step took it to its
  // first step's name and folder.
  std::vector<std::size_t> wentOn(run.rows.size(), kNoRow);  // first step -> second step
  for (std::size_t i = 0; i < run.rows.size(); ++i)
    if (run.rows[i].firstStep && carriedOut(i)) wentOn[*run.rows[i].firstStep] = i;
  ReplayRows rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (!carriedOut(i) || wentOn[i] != kNoRow) continue;
    const std::size_t from =
        run.rows[i].firstStep && carriedOut(*run.rows[i].firstStep) ? *run.rows[i].firstStep : i;
    const RecordedRow& row = run.rows[from];
    switch (run.header.operation) {
      case Operation::Move:  // back to its folder, under its name
        addRow(rows, known, i, paths[i], row.name, parentFolder(row.path), from);
        break;
      case Operation::Copy:  // the copy goes; it is not the listed file (its id is its own)
        addRow(rows, known, i, childOf(row.dest, row.newName), row.name, {}, kNoRow);
        break;
      default:
        addRow(rows, known, i, paths[i], row.name, {}, from);
    }
  }
  if (rows.listing.empty()) return refusedWith(Refusal::NothingToDo, run.missingRows() > 0);
  // A rename is undone by renaming back, a move by moving back, a delete by restoring, a
  // restore and a copy by deleting.
  Operation undoing = Operation::Delete;
  if (run.header.operation == Operation::Rename || run.header.operation == Operation::Move)
    undoing = run.header.operation;
  else if (run.header.operation == Operation::Delete)
    undoing = Operation::Restore;
  BatchJob job = replayJob(known, undoing, std::move(rows));
  job.journalFolder = folder;
  job.header = replayHeader(ctx, run, undoing, RunKind::Undo);
  ReplayResult result = runReplay(ctx, run, std::move(job));
  // Folders the run made stay: something else may have been put into them since.
  if (placesRows(run.header.operation)) result.keptFolders = run.madeFolders;
  return result;
}

ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  if (std::optional<ReplayResult> refused = refusedFor(ctx, run)) return *refused;
  const std::vector<Text> paths = currentPaths(run, /*unknownDone=*/false);
  ReplayRows rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.carried) continue;  // it goes with its folder again
    const RowStatus status = row.shownOutcome().status;
    if (status != RowStatus::Failed && status != RowStatus::Unknown) continue;
    addRow(rows, run, i, paths[i], row.newName, row.dest);
  }
  if (rows.listing.empty()) return refusedWith(Refusal::NothingToDo, run.missingRows() > 0);
  BatchJob job = replayJob(run, run.header.operation, std::move(rows));
  makeMissingDestinations(ctx, job);
  job.journalFolder = folder;
  job.header = replayHeader(ctx, run, run.header.operation, RunKind::Retry);
  return runReplay(ctx, run, std::move(job));
}

ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run) {
  if (run.ended()) return refusedWith(Refusal::Ended);
  if (run.neverSent()) return refusedWith(Refusal::NeverSent);
  if (std::optional<ReplayResult> refused = refusedFor(ctx, run)) return *refused;
  const std::vector<Text> paths = currentPaths(run, /*unknownDone=*/false);
  ReplayRows rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.carried || (!row.notSent() && !row.outcomeUnknown())) continue;
    addRow(rows, run, i, paths[i], row.newName, row.dest);
  }
  BatchJob job = replayJob(run, run.header.operation, std::move(rows));
  makeMissingDestinations(ctx, job);
  // The last task of the run is asked about before anything of it is sent again.
  if (run.lastTaskId) {
    LastTask last{*run.lastTaskId, {}};
    for (const std::size_t row : job.settleFirst)
      if (run.rows[job.recordedRows[row]].taskId == run.lastTaskId) last.rows.push_back(row);
    if (!last.rows.empty()) job.lastTask = std::move(last);
  }
  job.continues = &run;
  job.header = run.header;
  return runReplay(ctx, run, std::move(job));
}

Text refusalText(Refusal refusal, const RecordedRun& run) {
  switch (refusal) {
    case Refusal::NothingToDo:
      return gbk("没有需要处理的文件");
    case Refusal::Ended:
      return gbk("这次操作已经完成，无需继续");
    case Refusal::NeverSent:
      return gbk("这次操作没有发送过任何请求，无需继续");
    case Refusal::AlreadyUndone:
      return gbk("这次操作已经撤销过，不再撤销（要恢复，请撤销那次撤销）");
    case Refusal::OtherAccount:
      if (run.header.account.empty()) return gbk("这次操作的记录没有写明账号：不能在这里处理");
      return gbk("这次操作是账号“") + run.header.account +
             gbk("”在 " + run.header.host + " 上做的，与当前登录不同：不能在这里处理");
    case Refusal::ForeignId:
      return gbk("这次操作的记录已损坏（记录的编号与文件名不符），不能使用");
    case Refusal::None:
      break;
  }
  return {};
}

}  // namespace netdisk
