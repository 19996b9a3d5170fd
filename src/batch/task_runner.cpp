#include "batch/task_runner.h"

#include <algorithm>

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

}  // namespace

PollPolicy renamePolicy(std::size_t files) {
  const auto bound = std::min<std::chrono::milliseconds>(
      kRenameBoundPerFile * static_cast<long>(std::max<std::size_t>(files, 1)), kDeleteBound);
  return {{500, 1000, 2000}, bound};
}

PollPolicy deletePolicy() { return {{6000}, kDeleteBound}; }

bool boundReached(const CommandContext& ctx, const PollPolicy& policy,
                  std::chrono::steady_clock::time_point start, int tries) {
  const auto scaled =
      std::chrono::duration<double, std::milli>(policy.bound.count() * ctx.pacer.paceScale());
  return tries >= kLeastTries && std::chrono::steady_clock::now() - start >= scaled;
}

TaskOutcome followTask(CommandContext& ctx, std::uint64_t taskId, const std::string& body,
                       const PollPolicy& policy, const Text& busyStatus) {
  const auto start = std::chrono::steady_clock::now();
  const std::string id = std::to_string(taskId);
  const ServiceRequest query{
      [&] { return taskQueryUrl(ctx.hosts, id, ctx.state.appId, ctx.state.bdstoken); }, body};
  TaskOutcome outcome;
  outcome.taskId = taskId;
  for (size_t pauseIndex = 0;; ++pauseIndex) {
    const CallResult call = callService(ctx, query, {1, busyStatus});
    ++outcome.queries;
    if (call.end == CallEnd::Answered && call.answer.errorNumber == service_errno::kOk) {
      // The first final status wins: polling ends with it.
      if (call.answer.status == TaskStatus::Success) {
        outcome.end = TaskEnd::Success;
        return outcome;
      }
      if (call.answer.status == TaskStatus::Failed) {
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
    const int pauseMs = policy.pausesMs[std::min(pauseIndex, policy.pausesMs.size() - 1)];
    if (!ctx.pacer.pause(pauseMs)) return outcome;
  }
}

TaskOutcome runTask(CommandContext& ctx, const ServiceRequest& submission, const PollPolicy& policy,
                    const Text& busyStatus, const std::function<void(std::uint64_t)>& onTaskId,
                    Answers answers) {
  const CallResult call = callService(ctx, submission, {1, busyStatus});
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
  return followTask(ctx, *call.answer.taskId, submission.body, policy, busyStatus);
}

}  // namespace netdisk
