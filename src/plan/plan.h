#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/name_check.h"
#include "listing/row_state.h"
#include "plan/requests.h"
#include "plan/rule_error.h"

// The plan of a batch: for every listed row its new name and its check, and the order in which
// the rows to send go out. A pure function of the listing and the request: the preview shows
// it, the run sends exactly it.
namespace netdisk {

inline constexpr std::size_t kCheckCount = static_cast<std::size_t>(Check::Unique) + 1;
inline constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

/// What the plan does with one listed row.
struct PlannedRow {
  Text newName;  // the name itself when nothing changes
  Check check = Check::Ok;
  NameProblem problem = NameProblem::None;  // InvalidName: which rule the new name breaks
  /// Duplicate: the row that would get the same name; Exists: the row that holds it.
  std::size_t other = kNoRow;
  /// A delete: the folder sent in this row's place (the row goes with it), else kNoRow.
  std::size_t carrier = kNoRow;
  /// A move or a copy: the folder the row goes into (GBK, "/" the root); empty otherwise.
  Text dest;
  /// A row in a ring of names (a swap, a rotation, a numbering shifted up) goes in two steps:
  /// first to `via`, a temporary name in its own folder that no listed name has, then on to its
  /// new name. Set by the plan; cleared when splitSteps lays the steps out.
  Text via;
  /// Once laid out: a first step's second step (a row added to the listing for the file under
  /// its temporary name), and a second step's first step; kNoRow otherwise.
  std::size_t secondStep = kNoRow;
  std::size_t firstStep = kNoRow;
  /// A duplicate sweep: the group of files the row belongs to (from 0), else kNoRow.
  std::size_t group = kNoRow;
};

struct Plan {
  Operation operation = Operation::Rename;
  std::vector<PlannedRow> rows;  // one per listed row
  /// The rows to send (check Ok, no carrier), in the order that works: the files inside a
  /// folder before the folder, a row that takes another's name after that one.
  std::vector<std::size_t> order;
  std::size_t skipped = 0;                         // rows with a check other than Ok
  std::array<std::size_t, kCheckCount> byCheck{};  // rows per check
  std::size_t carried = 0;                         // rows that go with a folder
  std::size_t folders = 0;                         // rows of `order` that are folders
  /// Why the rename's rules cannot be used; nothing is sent then.
  std::optional<RuleError> ruleError;
  /// The paths of a rename table that no listed row has, in order.
  std::vector<Text> unmatchedTableLines;
  /// A duplicate sweep: its rows carry their groups, `groups` of them.
  bool grouped = false;
  std::size_t groups = 0;
};

/// The plan of a rename: each row's new name by the request's chain of rules, and the checks.
/// The counter counts the rows the chain renames (those the common checks let through), in
/// the request's counter order.
Plan planRename(const Listing& listing, const RenameRequest& request);
/// A first look at a rename, for a preview to show at once: the new names of `rows` alone and
/// the checks that need no other row (planRename's whole plan adds duplicates, names taken and
/// the order). The other rows are left unplanned.
Plan planRenameRows(const Listing& listing, const RenameRequest& request,
                    const std::vector<std::size_t>& rows);
/// Whether the filter lets the row through.
bool passesFilter(const ListedFile& row, const Filter& filter);
/// The plan of a rename whose new names are given, one per row (an undo, a retry, a resumed
/// run): the same checks and order as any rename. `firstSteps` (when given, one per row):
/// the row that is a row's first step, or kNoRow.
Plan planNames(const Listing& listing, std::vector<Text> newNames,
               const std::vector<std::size_t>& firstSteps = {});
/// Lays out the two steps of the plan's rows in rings: each such row goes first to its
/// temporary name, and a row added to `listing` (the file under that name) takes it on to its
/// new name (and folder) after it. The order is made again. Nothing changes in a plan without
/// such rows.
void splitSteps(Listing& listing, Plan& plan);
/// The plan of a move or a copy: each row's new name (as a rename's) and destination folder,
/// checked as a rename's names are, in the destination folders (their names as the request's
/// `folders` lists them), and with `invalid-dest` for a destination that cannot be used.
Plan planPlace(const Listing& listing, const PlaceRequest& request);
/// The plan of a move or a copy whose names and folders are given, one per row (an undo, a
/// retry, a resumed run).
Plan planPlaces(const Listing& listing, Operation operation, std::vector<Text> newNames,
                std::vector<Text> dests, const std::vector<std::size_t>& firstSteps = {});
/// The destination folders of the rows a plan sends, each once, in order.
std::vector<Text> destFolders(const Plan& plan);
/// The plan of a delete: folders only when asked for; a listed row inside a folder that goes
/// is carried by it.
Plan planDelete(const Listing& listing, const DeleteRequest& request);
/// The plan of a restore from the recycle bin: every sendable row, by fs_id.
Plan planRestore(const Listing& listing);

/// "将重命名 1 234 个，跳过 56 个（不变 40，重名 16）" (GBK).
Text renameSummary(const Plan& plan);
/// "将移动 120 个，跳过 3 个（已存在 3）" or "将复制 …" (GBK).
Text placeSummary(const Plan& plan);
/// "将删除 12 个（随文件夹删除 3），跳过 3 个（文件夹 3）" (GBK).
Text deleteSummary(const Plan& plan);
/// "将还原 12 个，跳过 1 个（无法发送 1）" (GBK).
Text restoreSummary(const Plan& plan);

}  // namespace netdisk
