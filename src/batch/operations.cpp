/*
 * Turns a batch's plan into service tasks. nextGroup picks each task's rows from the send order,
 * and bodyOf and submissionOf build the request for them. policyOf decides how a task of a given
 * size is followed, and mostPerTask and answersOf give per-operation limits and answer kinds.
 * Restore goes to the recycle-bin endpoint by file ids; every other operation goes to the
 * file-manager endpoint named by the operation's word, with bodies built from paths.
 */
#include "batch/operations.h"

#include <algorithm>

#include "listing/words.h"

namespace netdisk {
namespace {

// Whether `row` may not share a rename task with the rows of `group`: a folder and its content
// never share one, nor a row with the row whose old name it takes, nor a second step with the
// first step that gives it the name it starts from.
bool conflicts(const Batch& batch, const std::vector<std::size_t>& group, std::size_t row) {
  const ListedFile& candidate = batch.listing.row(row);
  const Text candidateInside = candidate.path + "/";
  const Text candidateTarget = batch.newPath(row);
  for (const std::size_t member : group) {
    const ListedFile& other = batch.listing.row(member);
    if (candidate.isDir && other.path.starts_with(candidateInside)) return true;
    if (other.isDir && candidate.path.starts_with(other.path + "/")) return true;
    if (candidateTarget == other.path) return true;
    // The row's firstStep pointing at a member means this row is a second step, so it must wait
    // for a later task.
    if (batch.plan.rows[row].firstStep == member) return true;
  }
  return false;
}

}  // namespace

std::vector<std::size_t> nextGroup(const Batch& batch, const std::vector<std::size_t>& order,
                                   std::size_t next, std::size_t perTask) {
  std::vector<std::size_t> group;
  const bool renaming = givesNames(batch.plan.operation);
  for (std::size_t i = next; i < order.size() && group.size() < perTask; ++i) {
    // A conflicting row ends the group instead of being skipped, so rows are sent strictly in
    // `order`. The first row always enters, so each group holds at least one row whenever next <
    // order.size() and perTask ≥ 1.
    if (renaming && !group.empty() && conflicts(batch, group, order[i])) break;
    group.push_back(order[i]);
  }
  return group;
}

std::string bodyOf(const Batch& batch, const std::vector<std::size_t>& group) {
  if (batch.plan.operation == Operation::Restore) {
    std::vector<std::uint64_t> fsIds;
    for (const std::size_t row : group) fsIds.push_back(batch.listing.row(row).fsId);
    return restoreBody(fsIds);
  }
  if (placesRows(batch.plan.operation)) {
    std::vector<PlaceItem> items;
    for (const std::size_t row : group) {
      const PlannedRow& planned = batch.plan.rows[row];
      items.push_back({batch.listing.row(row).path, planned.dest, planned.newName});
    }
    return placeBody(items);
  }
  if (batch.plan.operation == Operation::Rename) {
    std::vector<RenameItem> items;
    for (const std::size_t row : group)
      items.push_back({batch.listing.row(row).path, batch.plan.rows[row].newName});
    return renameBody(items);
  }
  // Any other operation falls through to a delete body built from the rows' paths.
  std::vector<std::string_view> paths;
  for (const std::size_t row : group) paths.push_back(batch.listing.row(row).path);
  return deleteBody(paths);
}

ServiceRequest submissionOf(CommandContext& ctx, const Batch& batch,
                            const std::vector<std::size_t>& group) {
  if (batch.plan.operation == Operation::Restore) {
    // The URL is built only when the lambda runs, reading appId and bdstoken from the session at
    // that moment. The lambda holds ctx by reference, so ctx must outlive the request.
    return {[&ctx] {
              return recycleRestoreUrl(ctx.hosts, ctx.state.sessionValues.appId,
                                       ctx.state.sessionValues.bdstoken);
            },
            bodyOf(batch, group)};
  }
  const std::string_view operation = wordOf(batch.plan.operation);
  return {[&ctx, operation] {
            return fileManagerUrl(ctx.hosts, operation, ctx.state.sessionValues.appId,
                                  ctx.state.sessionValues.bdstoken);
          },
          bodyOf(batch, group)};
}

PollPolicy policyOf(Operation operation, std::size_t files) {
  switch (operation) {
    case Operation::Rename:
    case Operation::Move:
      return renamePolicy(files);
    case Operation::Delete:
      break;
    case Operation::Restore:
    case Operation::Copy:  // copying what a folder holds takes time
      // Copy and restore keep rename's pauses for the row count but take delete's bound, with the
      // row count passed as the third field.
      return {renamePolicy(files).pausesMs, deletePolicy().bound, files};
  }
  // Delete reaches this point by breaking out of the switch.
  return deletePolicy(files);
}

// Each operation allows at most 100 rows per request; the sender clamps its task size to this.
std::size_t mostPerTask(Operation) { return 100; }

Answers answersOf(Operation operation) {
  return operation == Operation::Restore ? Answers::AtOnceOrAsTask : Answers::AsTask;
}

}  // namespace netdisk
