#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "plan/plan.h"

// The parts of planning that every plan of names shares (a rename's, a move's or a copy's, and
// the steps of a ring laid out): the checks that compare rows and the order they go in. For the
// plan's own files only.
namespace netdisk::plan_checks {

std::string_view folderOf(std::string_view path);
/// The folder a row's new name is given in: its destination, else its own ("" the root).
std::string_view targetFolder(const Listing& listing, const Plan& plan, std::size_t i);
/// A hash of the folder and the name with A-Z folded, as the service compares names.
std::uint64_t foldedHash(std::string_view folder, std::string_view name);
/// The checks every batch makes before its own; Ok when none holds.
Check commonCheck(const ListedFile& row, const Text& keyword, const Filter& filter);
/// Counts the plan's rows by check, the skipped, the carried and the folders sent.
void count(const Listing& listing, Plan& plan);

/// For each row that would move: the listed row whose path its new path is (kNoRow when none).
using Holders = std::vector<std::size_t>;
/// The holders of the candidates' new names (`newHashes`: each candidate's new name's hash).
Holders findHolders(const Listing& listing, const Plan& plan,
                    const std::vector<std::size_t>& candidates,
                    const std::vector<std::uint64_t>& newHashes);
/// Orders the Ok rows; rows in a ring of names get a temporary name (`via`) and go last.
void orderWithRings(const Listing& listing, Plan& plan, const Holders& holders, bool sourcesStay,
                    const std::unordered_set<Text>& outside);

/// How the checks that compare rows treat clashes: whether the listed rows stay where they are
/// (a copy), what a clash does, the names the destination folders hold besides the listed rows,
/// and the order in which clashing rows are numbered (empty: list order).
struct ClashRules {
  bool sourcesStay = false;
  OnClash onClash = OnClash::Skip;
  const FolderNames* folders = nullptr;
  const std::vector<std::size_t>* numberOrder = nullptr;
};
/// The checks and the order of a plan whose new names (and destinations) are set; `excluded`
/// marks rows the rule left alone (empty: none).
void checkRenames(const Listing& listing, Plan& plan, const std::vector<bool>& excluded,
                  const ClashRules& rules = {});

/// The part of a rename's plan that looks at one row at a time: the common checks, the
/// counter's places, and the names the rules give the rows of `only` (every row when null).
/// False when the rules cannot be used (`plan` then renames nothing and is whole).
bool nameRows(const Listing& listing, const RenameRequest& request, Plan& plan,
              std::vector<bool>& excluded, const std::vector<std::size_t>* only);
/// Links the given steps: `firstSteps[i]` is row i's first step, or kNoRow.
void linkSteps(Plan& plan, const std::vector<std::size_t>& firstSteps);

}  // namespace netdisk::plan_checks
