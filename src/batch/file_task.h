#pragma once

#include <optional>
#include <string_view>

#include "batch/batch_settings.h"
#include "ports/command_context.h"

namespace netdisk {

/// How a task run ended.
enum class TaskEnd {
  Succeeded,
  Failed,
  TimedOut,      // still not ended when the polling bound was reached
  NotSubmitted,  // the submission answer held no task id: the outcome is unknown
};

struct TaskResult {
  TaskEnd end;
  Text answer;  // the latest decoded answer
};

/// POSTs `body` to the file manager for `state.operation`; the task id of the answer, if any.
std::optional<Text> submitFileTask(CommandContext& ctx, std::string_view body);
/// POSTs the same body to the task query of `taskId`; the decoded answer.
Text queryTask(CommandContext& ctx, std::string_view taskId, std::string_view body);

/// Runs one rename task for result row `row`: writes "成功"/"失败" into its status cell and, on
/// each success, raises `successCount` and shows it. Queries follow each other without a pause.
TaskResult runRenameTask(CommandContext& ctx, std::string_view body, int row, int& successCount,
                         const BatchSettings& settings);
/// Runs the one delete task of a delete command; a first answer with "success" sets
/// `successCount` to 1 and shows it. Pauses between queries; writes no row.
TaskResult runDeleteTask(CommandContext& ctx, std::string_view body, int& successCount,
                         const BatchSettings& settings);

}  // namespace netdisk
