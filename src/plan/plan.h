#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "listing/listing.h"
#include "plan/requests.h"

// The plan of a batch: for every listed row its new name and its check, and the order in which
// the rows to send go out. A pure function of the listing and the request: the preview shows
// it, the run sends exactly it.
namespace netdisk {

inline constexpr std::size_t kCheckCount = 10;

struct Plan {
  /// The rows to send (check Ok), in the order that works: the files inside a folder before
  /// the folder, a row that takes another's name after that one.
  std::vector<std::size_t> order;
  std::size_t skipped = 0;
  std::array<std::size_t, kCheckCount> byCheck{};  // rows per check
};

/// Sets `newName` and `check` of every row for a rename (statuses are not touched).
Plan planRename(Listing& listing, const RenameRequest& request);
/// Sets `check` of every row for a rename whose new names are set already (an undo, a retry, a
/// resumed run): the same checks and order as any rename.
Plan planNames(Listing& listing);
/// Sets `check` of every row for a delete (`newName` is the name itself).
Plan planDelete(Listing& listing, const DeleteRequest& request);

/// "将重命名 1 234 个，跳过 56 个（不变 40，重名 16）" (GBK).
Text renameSummary(const Plan& plan);
/// "将删除 12 个，跳过 3 个（文件夹 3）" (GBK).
Text deleteSummary(const Plan& plan);

}  // namespace netdisk
