#include "batch/task_runner.h"

#include <algorithm>

#include "run/run_counts.h"
#include "text/codepage.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

constexpr int kLeastTries = 20;
constexpr std::chrono::milliseconds kRenameBoundPerFile = std::chrono::seconds(120);
constexpr std::chrono::milliseconds kDeleteBound = std::chrono::minutes(10);

TaskEnd endOfSubmission(CallEnd end) {
  switch (end) {
    case CallEnd::LoginExpired:
      return TaskEnd::LoginExpired;
    case CallEnd::Verification:
      return TaskEnd::Verification;
    case CallEnd::Stopped:
      return TaskEnd::Stopped;
    case CallEnd::TriesSpent:
      return TaskEnd::Refused;
    case CallEnd::NoAnswer:
    case CallEnd::Answered:
      break;
  }
  return TaskEnd::Unknown;
}

// A task that takes long says so, with what comes next: "网盘仍在处理（已等待 3 分钟）；最多再等
// 7 分钟，之后逐个核对结果". The times are coarse (tens of seconds, then minutes), so that the
// text changes seldom.
void sayStillRunning(CommandContext& ctx, const PollPolicy& policy,
                     std::chrono::steady_clock::time_point start) {
  // In the service's time: a pace scaled down for tests scales the times said with it.
  const double scale = ctx.pacer.paceScale() > 0 ? ctx.pacer.paceScale() : 1.0;
  const auto waited = static_cast<long long>(
      std::chrono::duration<double>(ctx.pacer.now() - start).count() / scale);
  if (waited < 10) return;
  const auto coarse = [](long long s) { return s < 60 ? s / 10 * 10 : s / 60 * 60; };
  const auto coarseUp = [](long long s) { return s < 60 ? (s + 9) / 10 * 10 : (s + 59) / 60 * 60; };
  const auto gbk = [](std::string_view utf8) { return codepage::utf8ToGbk(utf8); };
  Text text = gbk("网盘仍在处理（已等待 ") + durationText(coarse(waited)) + gbk("）");
  const auto bound = static_cast<long long>(std::chrono::duration<double>(policy.bound).count());
  if (ctx.pacer.stopRequested()) {
    text += gbk("，之后停止（再停止一次则不再等待）");
  } else if (bound - waited >= 10) {
    text += gbk("；最多再等 ") + durationText(coarseUp(bound - waited)) + gbk("，之后逐个核对结果");
  } else {
    text += gbk("；即将逐个核对结果");
  }
  ctx.progress.status(text);
}

}  // namespace

PollPolicy renamePolicy(std::size_t files) {
  const auto bound = std::min<std::chrono::milliseconds>(
      kRenameBoundPerFile * static_cast<long>(std::max<std::size_t>(files, 1)), kDeleteBound);
  return {{500, 1000, 2000}, bound, files};
}

PollPolicy deletePolicy(std::size_t files) { return {{6000}, kDeleteBound, files}; }

bool boundReached(const CommandContext& ctx, const PollPolicy& policy,
                  std::chrono::steady_clock::time_point start, int tries) {
  const auto scaled =
      std::chrono::duration<double, std::milli>(policy.bound.count() * ctx.pacer.paceScale());
  return tries >= kLeastTries && ctx.pacer.now() - start >= scaled;
}

TaskOutcome followTask(CommandContext& ctx, std::uint64_t taskId, const std::string& body,
                       const PollPolicy& policy, const Text& busyStatus,
                       std::optional<std::chrono::steady_clock::time_point> submitted) {
  const auto start = submitted.value_or(ctx.pacer.now());
  // At the service's pace: the first query at the task's expected end, then a fifth of that
  // apart (a quarter second at least).
  const bool servicePace = ctx.state.paceMode == PaceMode::Service;
  const int expectedMs = ctx.state.pace.expectedTaskMs(policy.items);
  const int againMs = std::max(expectedMs / 5, 250);
  // A task sent is followed to its end, a stop notwithstanding ("after the current request");
  // a second stop gives it up.
  bool toldStop = false;
  const auto wait = [&](int ms) {
    if (ctx.pacer.stopRequested() && !toldStop) {
      toldStop = true;
      ctx.progress.status(
          codepage::utf8ToGbk("正在等待已发送的任务结束，之后停止（再停止一次则不再等待）"));
    }
    return ctx.pacer.pauseToFinish(ms);
  };
  if (servicePace && submitted && !wait(expectedMs)) {
    TaskOutcome stopped;
    stopped.taskId = taskId;
    return stopped;
  }
  // What the task took, seen at the service's pace, teaches the next expectation.
  const auto learn = [&](int queries) {
    const double scale = ctx.pacer.paceScale();
    if (!servicePace || !submitted || scale <= 0) return;
    const double seenMs =
        std::chrono::duration<double, std::milli>(ctx.pacer.now() - start).count() / scale;
    ctx.state.pace.taskSeenEnded(policy.items, static_cast<int>(seenMs), queries);
  };
  const std::string id = std::to_string(taskId);
  const ServiceRequest query{[&] {
                               return taskQueryUrl(ctx.hosts, id, ctx.state.sessionValues.appId,
                                                   ctx.state.sessionValues.bdstoken);
                             },
                             body};
  TaskOutcome outcome;
  outcome.taskId = taskId;
  for (size_t pauseIndex = 0;; ++pauseIndex) {
    const CallResult call = callService(ctx, query, {1, busyStatus, /*finishing=*/true});
    ++outcome.queries;
    if (call.end == CallEnd::Answered && call.answer.errorNumber == service_errno::kOk) {
      // The first final status wins: polling ends with it.
      if (call.answer.status == TaskStatus::Success) {
        outcome.end = TaskEnd::Success;
        learn(outcome.queries);
        return outcome;
      }
      if (call.answer.status == TaskStatus::Failed) {
        learn(outcome.queries);
        outcome.end = TaskEnd::Failed;
        outcome.errorNumber = call.answer.taskErrno.value_or(0);
        outcome.failed = call.answer.failed;
        return outcome;
      }
    }
    // The login expired while polling and no new one came, or a verification is asked for:
    // the task runs on unseen, and the run cannot go on.
    if (call.end == CallEnd::LoginExpired) outcome.halt = Halt::LoginExpired;
    if (call.end == CallEnd::Verification) outcome.halt = Halt::Verification;
    if (outcome.halt != Halt::None || call.end == CallEnd::Stopped ||
        boundReached(ctx, policy, start, outcome.queries)) {
      return outcome;
    }
    if (call.end == CallEnd::Answered) sayStillRunning(ctx, policy, start);
    const int pauseMs =
        servicePace ? againMs : policy.pausesMs[std::min(pauseIndex, policy.pausesMs.size() - 1)];
    if (!wait(pauseMs)) return outcome;
  }
}

TaskOutcome runTask(CommandContext& ctx, const ServiceRequest& submission, const PollPolicy& policy,
                    const Text& busyStatus, const std::function<void(std::uint64_t)>& onTaskId,
                    Answers answers) {
  const CallResult call = callService(ctx, submission, {1, busyStatus});
  const auto submitted = ctx.pacer.now();
  TaskOutcome outcome;
  outcome.errorNumber = call.answer.errorNumber;
  if (call.end != CallEnd::Answered) {
    outcome.end = endOfSubmission(call.end);
    if (outcome.end == TaskEnd::LoginExpired) outcome.halt = Halt::LoginExpired;
    if (outcome.end == TaskEnd::Verification) outcome.halt = Halt::Verification;
    return outcome;
  }
  const int errorNumber = call.answer.errorNumber;
  if (errorNumber == service_errno::kTooMany || errorNumber == service_errno::kTooManyFiles) {
    outcome.end = TaskEnd::TooMany;
    return outcome;
  }
  // An answer without a task may be the end itself: carried out before it was given, or
  // (errno 12) carried out but for the items it names.
  const bool atOnce = answers == Answers::AtOnceOrAsTask && !call.answer.taskId;
  if (atOnce && errorNumber == service_errno::kOk) {
    outcome.end = TaskEnd::Success;
    return outcome;
  }
  if (atOnce && errorNumber == service_errno::kPartlyDone) {
    outcome.end = TaskEnd::Failed;
    outcome.failed = call.answer.failed;
    return outcome;
  }
  if (errorNumber != service_errno::kOk) {
    outcome.end = TaskEnd::Refused;
    return outcome;
  }
  if (!call.answer.taskId) return outcome;  // accepted without a task to follow: unknown
  if (onTaskId) onTaskId(*call.answer.taskId);
  return followTask(ctx, *call.answer.taskId, submission.body, policy, busyStatus, submitted);
}

}  // namespace netdisk
