#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "batch/run_book.h"
#include "batch/task_runner.h"
#include "listing/listing.h"

// Sending a run's rows in tasks, and what a task's outcome means for the run and its rows.
namespace netdisk {

/// Sends `count` rows in tasks of at most `perTask`: `group(next, perTask)` gives the rows of
/// the task that starts at position `next`, `send` runs it and `settle` marks the rows it
/// carried. A task refused as too large goes again at half the size, which holds for the rest
/// of the run; tasks are 1–3 s apart. Gives how the run ended; its rows are then all decided
/// or, after a stop, still waiting.
RunEnd sendInTasks(
    CommandContext& ctx, RunBook& book, std::size_t count, std::size_t perTask,
    const std::function<std::vector<std::size_t>(std::size_t next, std::size_t perTask)>& group,
    const std::function<TaskOutcome(const std::vector<std::size_t>&)>& send,
    const std::function<void(const std::vector<std::size_t>&, const TaskOutcome&)>& settle);

/// Whether the task's outcome ends the run (the login expired, a verification is asked for, a
/// stop came before the submission); the rows not sent are then skipped with why.
std::optional<RunEnd> runEndAfter(RunBook& book, const TaskOutcome& outcome);

/// Whether nothing of the group was sent (the run ended before its request).
inline bool unsent(const TaskOutcome& outcome) {
  return outcome.end == TaskEnd::LoginExpired || outcome.end == TaskEnd::Verification ||
         outcome.end == TaskEnd::Stopped;
}

/// Marks each row of a group from its task's outcome through `succeed(row)` and
/// `fail(row, errorNumber)`: a success for all, a refusal for all, or a failed task's failed
/// items (the rows it does not name were carried out). False when the outcome does not tell:
/// no answer, or a failed task of several rows that names no item.
template <typename Succeed, typename Fail>
bool markGroup(const Listing& listing, const std::vector<std::size_t>& group,
               const TaskOutcome& outcome, Succeed succeed, Fail fail) {
  switch (outcome.end) {
    case TaskEnd::Success:
      for (const std::size_t row : group) succeed(row);
      return true;
    case TaskEnd::Refused:
    case TaskEnd::TooMany:
      for (const std::size_t row : group) fail(row, outcome.errorNumber);
      return true;
    case TaskEnd::Failed:
      if (!outcome.failed.empty()) {
        for (const std::size_t row : group) {
          const Text& path = listing.row(row).path;
          const auto item = std::find_if(outcome.failed.begin(), outcome.failed.end(),
                                         [&](const FailedItem& f) { return f.from == path; });
          if (item == outcome.failed.end()) {
            succeed(row);
          } else {
            fail(row, item->errorCode);
          }
        }
        return true;
      }
      if (group.size() == 1) {
        fail(group.front(), outcome.errorNumber);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace netdisk
