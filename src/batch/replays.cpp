#include "batch/replays.h"

#include <algorithm>

#include "batch/batch_commands.h"
#include "batch/pipeline.h"
#include "journal/run_reader.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

Text parentOf(const Text& path) { return path.substr(0, path.rfind('/')); }

// Where each recorded row stands now: the renames the run carried out, applied to every path
// (a folder's rename moves what is inside it).
std::vector<Text> currentPaths(const RecordedRun& run) {
  std::vector<Text> paths;
  for (const RecordedRow& row : run.rows) paths.push_back(row.path);
  if (run.header.operation != Operation::Rename) return paths;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.shownOutcome().status != RowStatus::Success || row.path.empty()) continue;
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

// A replay's own rows: the recorded rows `rows`, at `paths`, with the names they get.
struct ReplayRows {
  Listing listing;
  std::vector<Text> newNames;
  std::vector<std::size_t> recorded;  // listing row -> recorded row
};

void addRow(ReplayRows& replay, const RecordedRun& run, std::size_t index, const Text& path,
            const Text& newName) {
  const RecordedRow& row = run.rows[index];
  ListedFile file;
  file.path = path;
  file.name = path.substr(path.rfind('/') + 1);
  file.fsId = row.fsId;
  file.isDir = row.isDir;
  if (replay.listing.append(std::move(file))) {
    replay.newNames.push_back(newName);
    replay.recorded.push_back(index);
  }
}

RunHeader replayHeader(const CommandContext& ctx, const RecordedRun& run, const char* kind) {
  RunHeader header = run.header;
  header.account = ctx.state.userName;
  header.host = ctx.hosts.web;
  header.kind = kind;
  header.source = run.header.id;
  header.keyword.clear();
  return header;
}

// The job of a replay over its rows: a rename of them to their new names, or a delete.
BatchJob replayJob(const RecordedRun& run, ReplayRows rows) {
  BatchJob job;
  auto batch = std::make_shared<Batch>();
  batch->listing = std::move(rows.listing);
  if (run.header.operation == Operation::Delete) {
    batch->plan = planDelete(batch->listing, run.header.remove);
    job.question = deleteQuestion(batch->listing, batch->plan);
    job.texts = {gbk("删除中……"), gbk("删除结束："), gbk("没有需要处理的文件"), gbk("已取消删除")};
  } else {
    batch->plan = planNames(batch->listing, std::move(rows.newNames));
    job.question = {renameSummary(batch->plan) + gbk("。开始吗？"), gbk("确认重命名"), Answer::Yes};
    job.texts = {gbk("重命名中……"), gbk("已重命名结束："), gbk("没有需要处理的文件"),
                 gbk("已取消重命名")};
  }
  job.batch = std::move(batch);
  job.perTask = static_cast<std::size_t>(std::max(run.header.rename.perTask, 1));
  return job;
}

ReplayResult runReplay(CommandContext& ctx, BatchJob job) {
  if (job.batch->plan.order.empty() && job.settleFirst.empty())
    return {Refusal::NothingToDo, runBatch(ctx, std::move(job))};
  return {Refusal::None, runBatch(ctx, std::move(job))};
}

}  // namespace

std::optional<RecordedRun> findRun(const std::string& folder, const std::string& id,
                                   bool interruptedOnly) {
  for (RecordedRun& run : listRuns(folder)) {
    if (!id.empty() && run.header.id != id) continue;
    if (id.empty() && interruptedOnly && run.ended()) continue;
    return std::move(run);
  }
  return std::nullopt;
}

ReplayResult undoRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  if (run.header.operation == Operation::Delete) return {Refusal::DeleteRun, {}};
  const std::vector<Text> paths = currentPaths(run);
  ReplayRows rows;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (run.rows[i].shownOutcome().status == RowStatus::Success)
      addRow(rows, run, i, paths[i], run.rows[i].name);
  }
  if (rows.listing.empty()) return {Refusal::NothingToDo, {}};
  if (!ensureSession(ctx)) return {};
  BatchJob job = replayJob(run, std::move(rows));
  job.journalFolder = folder;
  job.header = replayHeader(ctx, run, "undo");
  return runReplay(ctx, std::move(job));
}

ReplayResult retryRun(CommandContext& ctx, const std::string& folder, const RecordedRun& run) {
  const std::vector<Text> paths = currentPaths(run);
  ReplayRows rows;
  std::vector<std::size_t> unknown;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.carried) continue;  // it goes with its folder again
    const RowStatus status = row.shownOutcome().status;
    if (status != RowStatus::Failed && status != RowStatus::Unknown) continue;
    if (status == RowStatus::Unknown) unknown.push_back(rows.listing.size());
    addRow(rows, run, i, paths[i], row.newName);
  }
  if (rows.listing.empty()) return {Refusal::NothingToDo, {}};
  if (!ensureSession(ctx)) return {};
  BatchJob job = replayJob(run, std::move(rows));
  // Rows whose outcome was never learnt are sent again only once the account shows they were
  // not carried out.
  for (const std::size_t row : unknown)
    if (job.batch->plan.rows[row].check == Check::Ok) job.settleFirst.push_back(row);
  job.journalFolder = folder;
  job.header = replayHeader(ctx, run, "retry");
  return runReplay(ctx, std::move(job));
}

ReplayResult resumeRun(CommandContext& ctx, const RecordedRun& run) {
  if (run.ended()) return {Refusal::Ended, {}};
  const std::vector<Text> paths = currentPaths(run);
  ReplayRows rows;
  std::vector<std::size_t> unknown;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const RecordedRow& row = run.rows[i];
    if (row.carried || (!row.notSent() && !row.outcomeUnknown())) continue;
    if (row.outcomeUnknown()) unknown.push_back(rows.listing.size());
    addRow(rows, run, i, paths[i], row.newName);
  }
  const bool nothing = rows.listing.empty();
  if (!nothing && !ensureSession(ctx)) return {};
  const std::vector<std::size_t> recorded = rows.recorded;
  BatchJob job = replayJob(run, std::move(rows));
  job.recordedRows = recorded;
  for (const std::size_t row : unknown)
    if (job.batch->plan.rows[row].check == Check::Ok) job.settleFirst.push_back(row);
  // The last task of the run is asked about before anything of it is sent again.
  if (run.lastTaskId) {
    LastTask last{*run.lastTaskId, {}};
    for (const std::size_t row : job.settleFirst)
      if (run.rows[recorded[row]].taskId == run.lastTaskId) last.rows.push_back(row);
    if (!last.rows.empty()) job.lastTask = std::move(last);
  }
  job.continues = &run;
  job.header = run.header;
  ReplayResult result = runReplay(ctx, std::move(job));
  if (nothing) result.refusal = Refusal::NothingToDo;
  return result;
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
  return {};
}

}  // namespace netdisk
