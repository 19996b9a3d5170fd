#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/command_context.h"
#include "session/service_call.h"
#include "web/service_answer.h"

// One task of the service from its submission to its end: the request, the service's refusals,
// and the paced polling of its state.
namespace netdisk {

enum class TaskEnd {
  Success,       // a final answer: every item was carried out
  Failed,        // a final answer: the task ended failed (`failed` names the items, if any)
  Unknown,       // no final answer (lost answers, the polling bound, a stop while polling)
  Refused,       // the submission was refused with `errorNumber`: nothing was carried out
  TooMany,       // refused for holding too many files (3, 31075): send fewer
  LoginExpired,  // the submission was refused for an expired login: nothing was carried out
  Verification,  // the submission needs a security verification: nothing was carried out
  Stopped,       // a stop came before the submission went out: nothing was carried out
};

/// Why a run cannot go on after this task, beyond its own outcome.
enum class Halt { None, LoginExpired, Verification };

struct TaskOutcome {
  TaskEnd end = TaskEnd::Unknown;
  Halt halt = Halt::None;
  int errorNumber = 0;  // Refused: the errno; Failed: the task_errno
  std::vector<FailedItem> failed;
  std::optional<std::uint64_t> taskId;  // the task the submission made, when its answer came
  int queries = 0;                      // task queries sent
};

/// How a task is followed: at the careful pace, the pauses between queries (the last repeats);
/// at the service's pace, around the expected end of a task of `items` items; and the time
/// after which it counts as unknown (scaled by the pace, never fewer than 20 queries).
struct PollPolicy {
  std::vector<int> pausesMs;
  std::chrono::milliseconds bound;
  std::size_t items = 1;
};

/// Careful: 500 ms, 1 s, then 2 s between queries; 120 s per file, at most 10 minutes.
PollPolicy renamePolicy(std::size_t files);
/// Careful: 6 s between queries; 10 minutes.
PollPolicy deletePolicy(std::size_t files = 1);

/// How the service answers a submission.
enum class Answers {
  AsTask,          // with a task to follow (renames, deletes)
  AtOnceOrAsTask,  // with its end (errno 0, or 12 naming the items that failed), or a task
};

/// Submits `submission` and follows the task it makes; `onTaskId` learns the task's id as soon
/// as the submission's answer gives it. `busyStatus` (GBK) is shown again after a wait.
TaskOutcome runTask(CommandContext& ctx, const ServiceRequest& submission, const PollPolicy& policy,
                    const Text& busyStatus,
                    const std::function<void(std::uint64_t)>& onTaskId = nullptr,
                    Answers answers = Answers::AsTask);
/// Follows the task `taskId` until it ends or its bound; each query repeats the submission's
/// `body`, as the service's own pages do. `submitted`: when the task was made, if just now
/// (at the service's pace its first query waits for its expected end); none for a task of an
/// earlier run, which is asked at once.
TaskOutcome followTask(CommandContext& ctx, std::uint64_t taskId, const std::string& body,
                       const PollPolicy& policy, const Text& busyStatus,
                       std::optional<std::chrono::steady_clock::time_point> submitted = {});

/// Whether the time of `policy` has passed since `start`, with at least 20 tries made.
bool boundReached(const CommandContext& ctx, const PollPolicy& policy,
                  std::chrono::steady_clock::time_point start, int tries);

}  // namespace netdisk
