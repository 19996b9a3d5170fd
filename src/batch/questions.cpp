/*
 * Builds the confirmation questions shown before a rename, move or copy, duplicate sweep, delete
 * or restore. Fixed wording is written in UTF-8 and converted through gbk(). Names and paths from
 * the listing and plan are appended without conversion. All but the restore question open with a
 * note when the listing is incomplete. Each lists at most three example rows from the send order.
 * Rename, move/copy and restore default to Yes; the sweep and delete default to No and are flagged
 * as deleting.
 */
#include "batch/questions.h"

#include <string>

#include "listing/meta_texts.h"
#include "listing/row_texts.h"
#include "plan/dupes.h"
#include "run/places_after.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

constexpr std::size_t kExamples = 3;

// The rows sent that are folders.
std::size_t foldersSent(const Listing& listing, const Plan& plan) {
  std::size_t folders = 0;
  // Counts only rows in the send order, so rows that go along inside a sent folder are not counted
  // here.
  for (const std::size_t row : plan.order) folders += listing.row(row).isDir ? 1 : 0;
  return folders;
}

// The first rows sent, one a line: "  旧名 → 新名" (or the name alone), then "……" when more go.
Text examples(const Listing& listing, const Plan& plan, bool withNewNames) {
  Text lines;
  // For example, with five rows in order there are lines for the first three, then the ellipsis
  // line.
  for (std::size_t i = 0; i < plan.order.size() && i < kExamples; ++i) {
    const std::size_t row = plan.order[i];
    // With new names, the bare old name is shown before the arrow; otherwise the full path is
    // shown.
    lines += gbk("\n  ") + (withNewNames ? listing.row(row).name : listing.row(row).path);
    if (listing.row(row).isDir) lines += gbk("（文件夹）");
    if (withNewNames) lines += gbk(" → ") + plan.rows[row].newName;
  }
  if (plan.order.size() > kExamples) lines += gbk("\n  ……");
  return lines;
}

// "3 个文件", "2 个文件夹" or "3 个文件、2 个文件夹".
std::string kinds(std::size_t files, std::size_t folders) {
  // Builds the text in UTF-8, and callers convert it through gbk. With both counts zero it gives
  // an empty string.
  std::string text = files > 0 ? groupedNumber(files) + " 个文件" : "";
  if (files > 0 && folders > 0) text += "、";
  if (folders > 0) text += groupedNumber(folders) + " 个文件夹";
  return text;
}

// A listing the search did not finish is flagged first: files it did not list are not acted on.
Text incompleteNote(const Listing& listing) {
  if (!listing.incomplete()) return {};
  return gbk("列表不完整：只列出了 " + groupedNumber(listing.size()) +
             " 个，查找未列出的文件不会处理。\n");
}

}  // namespace

Question renameQuestion(const Listing& listing, const Plan& plan) {
  const std::size_t folders = foldersSent(listing, plan);
  // Files are the rows sent minus folders. foldersSent counts a subset of the order, so this
  // subtraction cannot wrap.
  Text message = incompleteNote(listing) + renameSummary(plan) +
                 gbk("。\n" + kinds(plan.order.size() - folders, folders) + "：") +
                 examples(listing, plan, true);
  if (folders > 0) message += gbk("\n注意：文件夹改名后，其中全部内容的路径随之改变。");
  message += gbk("\n开始重命名吗？");
  return {message, gbk("确认重命名"), Answer::Yes};
}

Question placeQuestion(const Listing& listing, const Plan& plan,
                       const std::vector<Text>& foldersToMake) {
  const bool copy = plan.operation == Operation::Copy;
  const std::size_t folders = foldersSent(listing, plan);
  Text message = incompleteNote(listing) + placeSummary(plan) +
                 gbk("。\n" + kinds(plan.order.size() - folders, folders) + "：");
  for (std::size_t i = 0; i < plan.order.size() && i < kExamples; ++i) {
    const std::size_t row = plan.order[i];
    // The target shown is the planned destination folder joined with the row's new name.
    message += gbk("\n  ") + listing.row(row).path + gbk(" → ") +
               childOf(plan.rows[row].dest, plan.rows[row].newName);
  }
  if (plan.order.size() > kExamples) message += gbk("\n  ……");
  if (!foldersToMake.empty()) {
    // Only the first folder to make is named; 等 marks that more follow.
    message += gbk("\n先新建 " + groupedNumber(foldersToMake.size()) + " 个文件夹：") +
               foldersToMake.front();
    if (foldersToMake.size() > 1) message += gbk(" 等");
  }
  if (folders > 0)
    message += gbk(copy ? "\n注意：文件夹连同其中的全部内容一起复制。"
                        : "\n注意：文件夹连同其中的全部内容一起移动。");
  message += gbk(copy ? "\n开始复制吗？" : "\n开始移动吗？");
  return {message, gbk(copy ? "确认复制" : "确认移动"), Answer::Yes};
}

Question dupesQuestion(const Listing& listing, const Plan& plan) {
  Text message = incompleteNote(listing) +
                 gbk("确定把 " + groupedNumber(plan.order.size()) + " 个重复文件（共 " +
                     sizeText(bytesFreed(listing, plan)) + "）删除到回收站吗？它们分属 " +
                     groupedNumber(plan.groups) + " 组，每组保留 1 个：") +
                 examples(listing, plan, false);
  message += gbk("\n可以在“操作记录”中撤销（从回收站还原）。");
  // The default answer is No, and the trailing flag marks the question as deleting.
  return {message, gbk("删除重复文件"), Answer::No, /*deletes=*/true};
}

Question deleteQuestion(const Listing& listing, const Plan& plan) {
  // Every row that goes is counted: those sent and those that go with a folder.
  std::size_t files = 0, folders = 0;
  // Unlike the other questions, this counts every row whose check is Ok, not only plan.order. For
  // example, one folder sent plus two listed files inside it that pass the check count as 1 folder
  // and 2 files.
  for (std::size_t i = 0; i < plan.rows.size(); ++i) {
    if (plan.rows[i].check != Check::Ok) continue;
    (listing.row(i).isDir ? folders : files) += 1;
  }
  std::string head = "确定删除 " + groupedNumber(files) + " 个文件";
  head += folders > 0 ? "和 " + groupedNumber(folders) + " 个文件夹吗？" : "吗？";
  Text message = incompleteNote(listing) + gbk(head) + examples(listing, plan, false);
  if (folders > 0) {
    std::string warning = "\n文件夹将连同其中的全部内容一起删除。";
    // plan.carried is mentioned only when folders are deleted, and only when it is nonzero.
    if (plan.carried > 0)
      warning += "列表中有 " + groupedNumber(plan.carried) + " 项在这些文件夹里，随之删除。";
    message += gbk(warning);
  }
  message += gbk("\n删除的文件会移到网盘的回收站，可以在“操作记录”中撤销（从回收站还原）。");
  return {message, gbk("删除文件"), Answer::No, /*deletes=*/true};
}

Question restoreQuestion(const Listing& listing, const Plan& plan) {
  // Unlike the other questions, this one has no incomplete-listing note.
  return {restoreSummary(plan) + gbk("（从回收站还原到原来的位置）：") +
              examples(listing, plan, false) + gbk("\n开始吗？"),
          gbk("还原文件"), Answer::Yes};
}

}  // namespace netdisk
