#pragma once

#include "listing/listing.h"
#include "plan/plan.h"
#include "ports/prompts.h"

// What a batch asks before it sends anything: what will happen, in numbers and by example.
namespace netdisk {

/// Before a rename (是 the default): the plan's summary; how many files and folders; the first
/// three changes as "旧名 → 新名"; a word on folders, whose content moves with them.
Question renameQuestion(const Listing& listing, const Plan& plan);
/// Before a delete (否 the default): files and folders counted, the first three named, the
/// listed rows inside deleted folders counted, where they go (the recycle bin, from which
/// 操作记录 can restore them).
Question deleteQuestion(const Listing& listing, const Plan& plan);
/// Before a move or a copy (是 the default): the plan's summary; how many files and folders;
/// the first three as "路径 → 目标路径"; the folders that will be made first.
Question placeQuestion(const Listing& listing, const Plan& plan,
                       const std::vector<Text>& foldersToMake);
/// Before a duplicate sweep (否 the default): how many files and bytes go to the recycle bin,
/// in how many groups, the first three named.
Question dupesQuestion(const Listing& listing, const Plan& plan);
/// Before a restore from the recycle bin (是 the default): the plan's summary, the first three
/// named.
Question restoreQuestion(const Listing& listing, const Plan& plan);

}  // namespace netdisk
