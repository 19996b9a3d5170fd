#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/task_runner.h"
#include "run/batch.h"

// What differs between the batch operations: which rows share a task, what a task's request
// says, how long it is followed, and what the user is told meanwhile.
namespace netdisk {

/// The rows of the task that starts at position `next` of `order`: at most `perTask`, and
/// never a rename with a row it must follow (a folder and what is inside it, a row and the row
/// whose old name it takes).
std::vector<std::size_t> nextGroup(const Batch& batch, const std::vector<std::size_t>& order,
                                   std::size_t next, std::size_t perTask);
/// The request that sends the rows `group` of the batch.
ServiceRequest submissionOf(CommandContext& ctx, const Batch& batch,
                            const std::vector<std::size_t>& group);
/// The body of that request (a task query repeats it).
std::string bodyOf(const Batch& batch, const std::vector<std::size_t>& group);
/// How a task of `files` rows of the operation is followed.
PollPolicy policyOf(Operation operation, std::size_t files);
/// Most rows one request of the operation may carry.
std::size_t mostPerTask(Operation operation);
/// How the service answers a request of the operation.
Answers answersOf(Operation operation);

}  // namespace netdisk
