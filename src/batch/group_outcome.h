#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "batch/run_book.h"
#include "batch/task_runner.h"
#include "listing/listing.h"

// What a task's outcome means for the run and for the rows it carried.
namespace netdisk {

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
