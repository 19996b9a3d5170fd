#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/task_runner.h"

// What a task's answers say of each row it carried, and no more.
namespace netdisk {

enum class Verdict { Success, Failed, Unknown };

struct RowVerdict {
  Verdict verdict = Verdict::Unknown;
  std::optional<int> errorNumber;
  /// The task has ended (a final answer came): a lookup that finds the row not carried out
  /// then settles it as not done.
  bool taskEnded = false;
};

/// The verdict on each row of a task (`paths`: each row's path as sent). Success: a final
/// success answer, or a final failed answer that names other items (the service names the
/// items it could not carry out). Failed: a refused submission, an item the failed answer
/// names, or a one-item task ended failed with a task_errno other than 0. Everything else is
/// unknown, above all a task still running at its bound and a failed answer with task_errno 0
/// and no item.
/// A failed item names its row by path, or (a restore) by fs_id: `fsIds` are the rows' ids
/// (empty: none known).
std::vector<RowVerdict> verdictsOf(const std::vector<std::string_view>& paths,
                                   const TaskOutcome& outcome,
                                   const std::vector<std::uint64_t>& fsIds = {});

}  // namespace netdisk
