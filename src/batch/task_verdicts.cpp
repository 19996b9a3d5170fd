/*
 * Turns a task's final outcome into one verdict per row, in the order of `paths`. A success end
 * settles every row as succeeded, and a refused or too-many end settles every row as failed. A
 * failed end is settled row by row from the items the answer names. Any other end leaves every row
 * unknown, with taskEnded false.
 */
#include "batch/task_verdicts.h"

#include <algorithm>

namespace netdisk {

std::vector<RowVerdict> verdictsOf(const std::vector<std::string_view>& paths,
                                   const TaskOutcome& outcome,
                                   const std::vector<std::uint64_t>& fsIds) {
  std::vector<RowVerdict> verdicts(paths.size());
  switch (outcome.end) {
    case TaskEnd::Success:
      for (RowVerdict& v : verdicts) v = {Verdict::Success, std::nullopt, true};
      return verdicts;
    case TaskEnd::Refused:
    case TaskEnd::TooMany:
      for (RowVerdict& v : verdicts) v = {Verdict::Failed, outcome.errorNumber, true};
      return verdicts;
    case TaskEnd::Failed:
      break;
    default:
      return verdicts;  // no final answer: unknown, the task may still run
  }
  // From here on the task has ended, so even the rows left unknown below carry taskEnded true.
  for (RowVerdict& v : verdicts) v.taskEnded = true;
  if (outcome.failed.empty()) {
    if (paths.size() == 1 && outcome.errorNumber != 0)
      verdicts[0] = {Verdict::Failed, outcome.errorNumber, true};
    return verdicts;
  }
  // Every named item must be one of the task's rows; an answer that names others does not
  // speak of this task, and tells nothing.
  const auto names = [&](const FailedItem& item, std::size_t row) {
    // An fs_id of 0 counts as no id, and a row past the end of fsIds has none, so in either case
    // the path decides.
    if (item.fsId != 0 && row < fsIds.size()) return item.fsId == fsIds[row];
    return !item.from.empty() && item.from == paths[row];
  };
  for (const FailedItem& item : outcome.failed) {
    bool known = false;
    for (std::size_t i = 0; i < paths.size() && !known; ++i) known = names(item, i);
    // One item that matches no row makes the whole answer unusable: every row stays unknown.
    if (!known) return verdicts;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto item = std::find_if(outcome.failed.begin(), outcome.failed.end(),
                                   [&](const FailedItem& f) { return names(f, i); });
    verdicts[i] = item == outcome.failed.end() ? RowVerdict{Verdict::Success, std::nullopt, true}
                                               : RowVerdict{Verdict::Failed, item->errorCode, true};
  }
  return verdicts;
}

}  // namespace netdisk
