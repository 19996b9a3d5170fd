/*
 * Each batch command takes the same path. It makes sure of a session, copies the search's current
 * listing into a shared Batch and plans the operation over it. It then builds a BatchJob with its
 * confirmation question, four status texts, journal folder and record header, and hands it to
 * runOverListing. runOverListing runs the job with runBatch and, once the run got past its start,
 * replaces ctx.state.listing with the listing after the run.
 */
#include "batch/batch_commands.h"

#include "batch/destinations.h"
#include "batch/pipeline.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// Converts this file's UTF-8 literals into the GBK Text the status texts are given in.
Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// What the status says while a rename runs: the described function's word, or the rules'.
Text busyText(const RenameRequest& request) {
  // Every kind other than Replace, Affix and Insert shows the rules' word.
  const RunKind kind = kindOf(request);
  return gbk(kind == RunKind::Replace  ? "替换中……"
             : kind == RunKind::Affix  ? "添加中……"
             : kind == RunKind::Insert ? "插入中……"
                                       : "按规则重命名中……");
}

// Fills the record header with the account, the web host and the keyword of the search the run
// works over; callers add the request itself.
RunHeader headerOf(const CommandContext& ctx, Operation operation, RunKind kind) {
  RunHeader header;
  header.account = ctx.state.sessionValues.userName;
  header.host = ctx.hosts.web;
  header.operation = operation;
  header.kind = kind;
  header.keyword = ctx.state.listing.keyword();
  return header;
}

// Runs the job over the search's rows; once anything was sent they follow the account.
RunResult runOverListing(CommandContext& ctx, BatchJob job) {
  RunResult result = runBatch(ctx, std::move(job));
  // A run with no batch, or one ending NotStarted or RecordFailed, leaves ctx.state.listing
  // unchanged.
  if (result.batch && result.batch->run.end != RunEnd::NotStarted &&
      result.batch->run.end != RunEnd::RecordFailed)
    ctx.state.listing = listingAfter(*result.batch);
  return result;
}

}  // namespace

RunResult renameCommand(CommandContext& ctx, const RenameRequest& request,
                        const std::string& journalFolder) {
  // Without a session nothing is planned and an empty RunResult comes back.
  if (!ensureSession(ctx)) return {};
  auto batch = std::make_shared<Batch>();
  // The batch plans over its own copy of the listing, so the plan and the rows it refers to stay
  // together while the job runs.
  batch->listing = ctx.state.listing;
  batch->plan = planRename(batch->listing, request);
  BatchJob job;
  job.question = renameQuestion(batch->listing, batch->plan);
  job.batch = std::move(batch);
  // perTask is at least 1: 0 or a negative value becomes 1.
  job.perTask = static_cast<std::size_t>(std::max(request.perTask, 1));
  // Rules that cannot be used send nothing; the status says which rule and why.
  job.texts = {
      busyText(request), gbk("已重命名结束："),
      job.batch->plan.ruleError ? renameSummary(job.batch->plan) : gbk("没有需要重命名的文件"),
      gbk("已取消重命名")};
  job.journalFolder = journalFolder;
  job.header = headerOf(ctx, Operation::Rename, kindOf(request));
  job.header.rename = request;
  return runOverListing(ctx, std::move(job));
}

RunResult placeCommand(CommandContext& ctx, PlaceRequest request,
                       const std::string& journalFolder) {
  if (!ensureSession(ctx)) return {};
  auto batch = std::make_shared<Batch>();
  batch->listing = ctx.state.listing;
  // A first plan names the destinations; they are listed, and the plan made again knowing what
  // they hold.
  const Plan first = planPlace(batch->listing, request);
  // With a rule error in the first plan no destination is listed, and the second plan gets an
  // empty FolderNames.
  request.folders = first.ruleError ? std::make_shared<FolderNames>()
                                    : listDestinations(ctx, destFolders(first), batch->listing);
  batch->plan = planPlace(batch->listing, request);
  const bool copy = request.operation == Operation::Copy;
  BatchJob job;
  // The folders to make come from the final plan and from what the destination listing found; the
  // question names them too.
  job.makeFolders = foldersToMake(batch->plan, *request.folders);
  job.question = placeQuestion(batch->listing, batch->plan, job.makeFolders);
  job.batch = std::move(batch);
  job.perTask = static_cast<std::size_t>(std::max(request.naming.perTask, 1));
  // Copy and move differ only in the words of these texts and in the run kind of the header.
  job.texts = {gbk(copy ? "复制中……" : "移动中……"), gbk(copy ? "复制结束：" : "移动结束："),
               job.batch->plan.ruleError ? placeSummary(job.batch->plan)
                                         : gbk(copy ? "没有需要复制的文件" : "没有需要移动的文件"),
               gbk(copy ? "已取消复制" : "已取消移动")};
  job.journalFolder = journalFolder;
  job.header = headerOf(ctx, request.operation, copy ? RunKind::Copy : RunKind::Move);
  job.header.rename = request.naming;
  job.header.dest = request.dest;
  return runOverListing(ctx, std::move(job));
}

RunResult dupesCommand(CommandContext& ctx, const DupesRequest& request,
                       const std::string& journalFolder) {
  if (!ensureSession(ctx)) return {};
  auto batch = std::make_shared<Batch>();
  batch->listing = ctx.state.listing;
  // Unlike rename and place, the duplicate sweep leaves perTask at BatchJob's own value.
  batch->plan = planDupes(batch->listing, request);
  BatchJob job;
  job.question = dupesQuestion(batch->listing, batch->plan);
  job.batch = std::move(batch);
  job.texts = {gbk("删除重复文件中……"), gbk("删除结束："), gbk("没有重复的文件"),
               gbk("已取消删除")};
  job.journalFolder = journalFolder;
  job.header = headerOf(ctx, Operation::Delete, RunKind::Dupes);
  // Only the request's filter goes into the record, under the header's remove.
  job.header.remove.filter = request.filter;
  return runOverListing(ctx, std::move(job));
}

RunResult deleteCommand(CommandContext& ctx, const DeleteRequest& request,
                        const std::string& journalFolder) {
  if (!ensureSession(ctx)) return {};
  auto batch = std::make_shared<Batch>();
  batch->listing = ctx.state.listing;
  batch->plan = planDelete(batch->listing, request);
  BatchJob job;
  job.question = deleteQuestion(batch->listing, batch->plan);
  job.batch = std::move(batch);
  job.texts = {gbk("删除中……"), gbk("删除结束："), gbk("没有可删除的文件"), gbk("已取消删除")};
  job.journalFolder = journalFolder;
  job.header = headerOf(ctx, Operation::Delete, RunKind::Delete);
  // The whole delete request is recorded.
  job.header.remove = request;
  return runOverListing(ctx, std::move(job));
}

}  // namespace netdisk
