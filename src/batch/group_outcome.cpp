/*
 * Drives a batch through the service one task at a time. sendInTasks asks the caller for the next
 * group, marks it as sending in the RunBook, sends it and settles it unless it was unsent.
 * runEndAfter ends the run on an expired login, a verification or a stop; the first two also mark
 * the remaining rows as skipped.
 */
#include "batch/group_outcome.h"

namespace netdisk {

RunEnd sendInTasks(
    CommandContext& ctx, RunBook& book, std::size_t count, std::size_t perTask,
    const std::function<std::vector<std::size_t>(std::size_t next, std::size_t perTask)>& group,
    const std::function<TaskOutcome(const std::vector<std::size_t>&)>& send,
    const std::function<void(const std::vector<std::size_t>&, const TaskOutcome&)>& settle) {
  for (std::size_t next = 0; next < count;) {
    if (ctx.pacer.stopRequested()) return RunEnd::Stopped;
    const std::vector<std::size_t> rows = group(next, perTask);
    book.sending(rows);
    const TaskOutcome outcome = send(rows);
    // A task refused as too large is retried from the same position with half as many rows, for
    // example 100, then 50, then 25. A single row cannot be split and falls through to be settled
    // like any other outcome.
    if (outcome.end == TaskEnd::TooMany && rows.size() > 1) {
      perTask = (rows.size() + 1) / 2;
      continue;
    }
    // An unsent group is not settled, but next still moves past it.
    if (!unsent(outcome)) settle(rows, outcome);
    next += rows.size();
    if (const std::optional<RunEnd> end = runEndAfter(book, outcome)) return *end;
    // Waits a random 1 to 3 seconds between tasks but not after the last; a pause that returns
    // false ends the run as stopped.
    if (next < count && !ctx.pacer.pause(ctx.pacer.randomInRange(1000, 3000)))
      return RunEnd::Stopped;
  }
  return RunEnd::Finished;
}

std::optional<RunEnd> runEndAfter(RunBook& book, const TaskOutcome& outcome) {
  if (outcome.end == TaskEnd::LoginExpired || outcome.halt == Halt::LoginExpired) {
    book.skipRest(RowNote::LoginExpired, -6);
    return RunEnd::LoginExpired;
  }
  if (outcome.end == TaskEnd::Verification || outcome.halt == Halt::Verification) {
    book.skipRest(RowNote::Verification, 132);
    return RunEnd::Verification;
  }
  // A stop ends the run without marking the remaining rows.
  if (outcome.end == TaskEnd::Stopped) return RunEnd::Stopped;
  return std::nullopt;
}

}  // namespace netdisk
