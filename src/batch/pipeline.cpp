#include "batch/pipeline.h"

#include <algorithm>

#include "batch/destinations.h"
#include "batch/operations.h"
#include "batch/recycle_bin.h"
#include "batch/run_book.h"
#include "batch/settle.h"
#include "batch/task_verdicts.h"
#include "journal/run_journal.h"
#include "text/codepage.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// Whether nothing of the group was sent (the run ended before its request).
bool unsent(const TaskOutcome& outcome) {
  return outcome.end == TaskEnd::LoginExpired || outcome.end == TaskEnd::Verification ||
         outcome.end == TaskEnd::Stopped;
}

// Whether the task's outcome ends the run; the rows not sent are then skipped with why.
std::optional<RunEnd> runEndAfter(RunBook& book, const TaskOutcome& outcome) {
  if (outcome.end == TaskEnd::LoginExpired || outcome.halt == Halt::LoginExpired) {
    book.skipRest(RowNote::LoginExpired, service_errno::kLoginExpired);
    return RunEnd::LoginExpired;
  }
  if (outcome.end == TaskEnd::Verification || outcome.halt == Halt::Verification) {
    book.skipRest(RowNote::Verification, service_errno::kVerification);
    return RunEnd::Verification;
  }
  if (outcome.end == TaskEnd::Stopped) return RunEnd::Stopped;
  return std::nullopt;
}

// The verdicts on the rows of a task.
std::vector<RowVerdict> verdictsFor(const Batch& batch, const std::vector<std::size_t>& group,
                                    const TaskOutcome& outcome) {
  std::vector<std::string_view> paths;
  std::vector<std::uint64_t> fsIds;
  for (const std::size_t row : group) {
    paths.push_back(batch.listing.row(row).path);
    fsIds.push_back(batch.listing.row(row).fsId);
  }
  return verdictsOf(paths, outcome, fsIds);
}

// Whether a refusal of a row sent again could come from an earlier run's task having carried it
// out already: the file is gone from its path, or its new name is taken (by itself).
bool explainedByAnEarlierTask(const RowVerdict& v) {
  return v.errorNumber == service_errno::kNotFound || v.errorNumber == service_errno::kNameTaken;
}

// Marks the rows of a task from its verdicts; rows it did not tell of are unknown for now and
// go to `pending` to be looked up. A restore's every row is looked up: it counts once its file
// is back where it was. A row an earlier run sent without learning its outcome (`sentBefore`)
// and refused now as gone or taken is looked up too: that earlier task may have done it.
void markTask(RunBook& book, const std::vector<std::size_t>& group, const TaskOutcome& outcome,
              const std::vector<bool>& sentBefore, std::vector<PendingRow>& pending) {
  const bool confirmEach = book.batch().plan.operation == Operation::Restore;
  const std::vector<RowVerdict> verdicts = verdictsFor(book.batch(), group, outcome);
  for (std::size_t i = 0; i < group.size(); ++i) {
    const RowVerdict& v = verdicts[i];
    switch (v.verdict) {
      case Verdict::Success:
        if (confirmEach) {
          book.decide(group[i], {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer});
          pending.push_back({.row = group[i], .taskEnded = true, .saidDone = true});
          break;
        }
        book.decide(group[i], {RowStatus::Success, std::nullopt, RowNote::None});
        break;
      case Verdict::Failed:
        if (sentBefore[group[i]] && explainedByAnEarlierTask(v)) {
          book.decide(group[i], {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer});
          pending.push_back({.row = group[i], .taskEnded = true, .refusal = v.errorNumber});
          break;
        }
        book.decide(group[i], {RowStatus::Failed, v.errorNumber, RowNote::Refused});
        break;
      case Verdict::Unknown:
        book.decide(group[i], {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer});
        pending.push_back({.row = group[i], .taskEnded = v.taskEnded});
        break;
    }
  }
}

// Sends the rows of `order` in tasks of at most `perTask`. A task refused as too large goes
// again at half the size, which holds for the rest of the run; at the careful pace tasks are
// 1–3 s apart (at the service's, the allowance of requests spaces them). Nothing goes out once
// the record has failed.
RunEnd sendInTasks(CommandContext& ctx, RunBook& book, const std::vector<std::size_t>& order,
                   std::size_t perTask, const Text& busy, const std::vector<bool>& sentBefore,
                   std::vector<PendingRow>& pending) {
  const Batch& batch = book.batch();
  perTask = std::clamp<std::size_t>(perTask, 1, mostPerTask(batch.plan.operation));
  for (std::size_t next = 0; next < order.size();) {
    if (ctx.pacer.stopRequested()) return RunEnd::Stopped;
    const std::vector<std::size_t> group = nextGroup(batch, order, next, perTask);
    book.sending(group);
    if (book.recordFailed()) return RunEnd::RecordFailed;
    const TaskOutcome outcome = runTask(
        ctx, submissionOf(ctx, batch, group), policyOf(batch.plan.operation, group.size()), busy,
        [&](std::uint64_t taskId) { book.taskKnown(taskId); }, answersOf(batch.plan.operation));
    if (outcome.end == TaskEnd::TooMany && group.size() > 1) {
      perTask = (group.size() + 1) / 2;
      continue;
    }
    if (!unsent(outcome)) markTask(book, group, outcome, sentBefore, pending);
    next += group.size();
    if (const std::optional<RunEnd> end = runEndAfter(book, outcome)) return *end;
    if (book.recordFailed()) return RunEnd::RecordFailed;
    if (next < order.size() && ctx.state.paceMode == PaceMode::Careful &&
        !ctx.pacer.pause(ctx.pacer.randomInRange(1000, 3000)))
      return RunEnd::Stopped;
  }
  return RunEnd::Finished;
}

// Before a resumed or retried run sends anything: what became of the rows an earlier run sent
// without learning their outcome. Its last task is asked about first (until it ends or its
// bound passes); then the account is looked at. Rows carried out are successes, rows refused
// fail, rows not carried out wait to be sent again, the rest stay unknown and are not sent.
RunEnd settleBeforeSending(CommandContext& ctx, RunBook& book, const BatchJob& job) {
  const Batch& batch = book.batch();
  book.status(gbk("正在确认上次未确认的文件……"));
  if (job.lastTask && !job.lastTask->rows.empty()) {
    const LastTask& last = *job.lastTask;
    const TaskOutcome outcome =
        followTask(ctx, last.taskId, bodyOf(batch, last.rows),
                   policyOf(batch.plan.operation, last.rows.size()), job.texts.busy);
    if (const std::optional<RunEnd> end = runEndAfter(book, outcome)) return *end;
    const std::vector<RowVerdict> verdicts = verdictsFor(batch, last.rows, outcome);
    // A restore's rows are confirmed by the lookup that follows, as in any run.
    const bool confirmEach = batch.plan.operation == Operation::Restore;
    for (std::size_t i = 0; i < last.rows.size(); ++i) {
      if (verdicts[i].verdict == Verdict::Success && !confirmEach)
        book.decide(last.rows[i], {RowStatus::Success, std::nullopt, RowNote::None});
      if (verdicts[i].verdict == Verdict::Failed)
        book.decide(last.rows[i], {RowStatus::Failed, verdicts[i].errorNumber, RowNote::Refused});
    }
  }
  std::vector<PendingRow> pending;
  for (const std::size_t row : job.settleFirst)
    if (batch.run.rows[row].status == RowStatus::Waiting)
      pending.push_back({.row = row, .taskEnded = true});
  settleRows(ctx, book, pending, settleBound(), SettleUse::BeforeSending);
  if (ctx.state.session != Session::Active) {
    book.skipRest(RowNote::LoginExpired, service_errno::kLoginExpired);
    return RunEnd::LoginExpired;
  }
  return ctx.pacer.stopRequested() ? RunEnd::Stopped : RunEnd::Finished;
}

// Before a restore: rows whose entry is no longer in the recycle bin fail, unsent. When the bin
// cannot be read, every row is sent and the service answers for each.
void checkRecycleBin(CommandContext& ctx, RunBook& book) {
  const Batch& batch = book.batch();
  book.status(gbk("正在查看回收站……"));
  const std::optional<std::unordered_set<std::uint64_t>> ids = recycledIds(ctx);
  if (!ids) return;
  for (const std::size_t row : batch.plan.order) {
    if (batch.run.rows[row].status == RowStatus::Waiting &&
        !ids->count(batch.listing.row(row).fsId))
      book.decide(row, {RowStatus::Failed, std::nullopt, RowNote::NotInBin});
  }
}

}  // namespace

RunResult runBatch(CommandContext& ctx, BatchJob job) {
  Batch& batch = *job.batch;
  // Rows in rings of names go in two steps, each a row of the record. A continued run's rows are
  // those its record holds: it never adds any (its steps were laid out when it began).
  if (!job.continues) {
    splitSteps(batch.listing, batch.plan);
  } else {
    for (PlannedRow& row : batch.plan.rows)
      if (!row.via.empty() && row.check == Check::Ok) row.check = Check::Duplicate;
  }
  const bool nothing = batch.plan.order.empty() && job.settleFirst.empty();
  // A continued run with nothing left is still recorded: its rows' checks, and its end.
  if ((nothing && !job.continues) || ctx.pacer.stopRequested()) {
    // Never sent: every row is skipped, with its reason.
    RunBook book(ctx, job.batch, nullptr);
    RunResult result = book.finish(nothing ? RunEnd::NotStarted : RunEnd::Stopped, {});
    result.end = batch.run.end = RunEnd::NotStarted;
    book.status(nothing ? job.texts.nothingToDo : gbk("已停止，没有发送任何请求"));
    return result;
  }
  if (!nothing && !job.question.message.empty() && ctx.prompts.ask(job.question) != Answer::Yes) {
    ctx.progress.status(job.texts.cancelled);
    return {};
  }
  std::string why;
  std::unique_ptr<RunJournal> journal;
  if (job.continues) {
    journal = RunJournal::resume(*job.continues, job.recordedRows, why,
                                 ctx.disk ? *ctx.disk : systemDisk());
  } else if (!job.journalFolder.empty()) {
    journal = RunJournal::begin(job.journalFolder, job.header, batch, why,
                                ctx.disk ? *ctx.disk : systemDisk());
  }
  if (!journal && (job.continues || !job.journalFolder.empty())) {
    // No record, no run.
    RunBook book(ctx, job.batch, nullptr);
    RunResult result = book.finish(RunEnd::RecordFailed, {});
    book.status(gbk("操作记录无法写入，没有发送任何请求：") + codepage::utf8ToGbk(why));
    result.recordError = why;
    return result;
  }
  RunBook book(ctx, job.batch, journal.get(), /*recordSkips=*/job.continues != nullptr);
  book.status(nothing ? job.texts.nothingToDo : job.texts.busy);
  RunEnd end = RunEnd::Finished;
  if (!job.settleFirst.empty()) end = settleBeforeSending(ctx, book, job);
  std::vector<PendingRow> pending;
  if (end == RunEnd::Finished && batch.plan.operation == Operation::Restore)
    checkRecycleBin(ctx, book);
  if (end == RunEnd::Finished && !job.makeFolders.empty())
    end = makeFolders(ctx, book, job.makeFolders);
  if (end == RunEnd::Finished) {
    std::vector<std::size_t> order;
    for (const std::size_t row : batch.plan.order)
      if (batch.run.rows[row].status == RowStatus::Waiting) order.push_back(row);
    if (!order.empty() && !job.settleFirst.empty()) book.status(job.texts.busy);
    std::vector<bool> sentBefore(batch.listing.size(), false);
    for (const std::size_t row : job.settleFirst) sentBefore[row] = true;
    end = sendInTasks(ctx, book, order, job.perTask, job.texts.busy, sentBefore, pending);
  }
  if (end == RunEnd::Finished && !pending.empty()) {
    settleRows(ctx, book, pending, settleBound(), SettleUse::Run);
    if (ctx.pacer.stopRequested()) end = RunEnd::Stopped;
  }
  RunResult result = book.finish(end, job.texts.finished);
  result.recordError = book.recordError();
  return result;
}

}  // namespace netdisk
