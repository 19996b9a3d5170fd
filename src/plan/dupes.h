#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "listing/listing.h"
#include "plan/plan.h"
#include "plan/requests.h"

// Duplicates: files stored twice, found by the service's md5 and size (and name), kept once.
namespace netdisk {

/// What makes two files the same: md5 and size, or md5, size and name (ASCII case ignored).
enum class DupesKey { Md5, Md5Name };
/// Which file of a group stays: the oldest or newest by mtime, the shortest or longest path
/// (in bytes), or the first listed. Ties go to the path that sorts first.
enum class KeepRule { Oldest, Newest, ShortestPath, LongestPath, First };

struct DupesRequest {
  DupesKey by = DupesKey::Md5;
  KeepRule keep = KeepRule::Oldest;
  Filter filter;
  /// Listing rows the user chose to keep in their groups instead of the rule's choice.
  std::vector<std::size_t> keepRows;
};

/// The plan of a duplicate sweep, a delete: in each group of two or more files one is kept
/// (check `kept`) and the others go (Ok); a file in no group is `unique`; folders and files whose
/// md5 or size the service did not give are `filtered`. Groups are numbered from 0 in the order
/// of their first listed file (`PlannedRow::group`). A group never loses its last file.
Plan planDupes(const Listing& listing, const DupesRequest& request);

/// The bytes the plan's deletes free.
std::int64_t bytesFreed(const Listing& listing, const Plan& plan);

/// "将删除 12 个重复文件（共 3.40 MB），分 5 组，每组保留 1 个" (GBK).
Text dupesSummary(const Listing& listing, const Plan& plan);

}  // namespace netdisk
