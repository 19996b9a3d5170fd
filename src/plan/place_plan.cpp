// The plan of a move or a copy: each row's destination folder, checked, then the checks and
// the order of any plan of names.
#include <optional>
#include <string_view>
#include <unordered_set>

#include "plan/dest_template.h"
#include "plan/plan.h"
#include "plan/plan_checks.h"
#include "plan/row_parts.h"
#include "text/compiled_pattern.h"

namespace netdisk {

using namespace plan_checks;

namespace {

// A rename's plan that a destination turned out unusable: nothing is sent.
void refuseAll(const Listing& listing, Plan& plan, RuleError error) {
  // The byCheck tally is emptied before count adds to it; rows keep their listed names and Ok rows
  // become Unchanged.
  plan.ruleError = std::move(error);
  plan.byCheck = {};
  for (size_t i = 0; i < listing.size(); ++i) {
    plan.rows[i].newName = listing.row(i).name;
    if (plan.rows[i].check == Check::Ok) plan.rows[i].check = Check::Unchanged;
  }
  count(listing, plan);
}

// A move's rows whose destination lies in a folder the same batch moves get InvalidDest: that
// folder would no longer be there.
void markDestsInMovingFolders(const Listing& listing, Plan& plan) {
  // Paths of the Ok folders only; the views point into the listing's rows.
  std::unordered_set<std::string_view> moving;
  for (size_t i = 0; i < listing.size(); ++i)
    if (plan.rows[i].check == Check::Ok && listing.row(i).isDir) moving.insert(listing.row(i).path);
  if (moving.empty()) return;
  for (PlannedRow& row : plan.rows) {
    if (row.check != Check::Ok) continue;
    // The destination and each folder above it are tried: for "/a/b" that is "/a/b" then "/a", and
    // folderOf("/a") is empty, which ends the walk.
    for (std::string_view up = row.dest; !up.empty(); up = folderOf(up)) {
      if (!moving.count(up)) continue;
      row.check = Check::InvalidDest;
      row.problem = NameProblem::DestMoving;
      break;
    }
  }
}

// A folder never goes into itself or into a folder it holds.
bool intoItself(const ListedFile& file, const Text& dest) {
  // The added "/" keeps a sibling apart: folder "/a" is refused for "/a/b" but not for "/ab".
  return file.isDir && (dest == file.path || dest.starts_with(file.path + "/"));
}

}  // namespace

Plan planPlace(const Listing& listing, const PlaceRequest& request) {
  Plan plan;
  plan.operation = request.operation;
  std::vector<bool> excluded;
  // A false nameRows has already filled and counted a plan that renames nothing.
  if (!nameRows(listing, request.naming, plan, excluded, nullptr)) return plan;
  RuleError destError;
  const std::optional<DestTemplate> dest =
      DestTemplate::make(request.dest, request.naming.rules, destError);
  if (!dest) {
    refuseAll(listing, plan, std::move(destError));
    return plan;
  }
  // Each part has its own LocalDays and MatchLease and writes only its own rows. Rows the keyword
  // or filter left out get no destination; rows failing other checks still get one but keep their
  // check.
  inRowParts(listing.size(), [&](size_t begin, size_t end) {
    LocalDays days;
    const MatchLease lease;
    for (size_t i = begin; i < end; ++i) {
      PlannedRow& row = plan.rows[i];
      if (row.check == Check::NotMatching || row.check == Check::Filtered) continue;
      const ListedFile& file = listing.row(i);
      const TokenRow tokens{file.name, file.path, &file.meta, 0, 0, &days, &lease};
      NameProblem problem = NameProblem::None;
      std::optional<Text> folder = dest->folderFor(tokens, problem);
      // A folder sent into itself or below gets DestIntoItself, yet the computed folder is still
      // stored in the row.
      if (folder && intoItself(file, *folder)) problem = NameProblem::DestIntoItself;
      if (folder) row.dest = std::move(*folder);
      if (problem != NameProblem::None && row.check == Check::Ok) {
        row.check = Check::InvalidDest;
        row.problem = problem;
      }
    }
  });
  // Only a move empties its source folders; a copy leaves them, and checkRenames is told so
  // through sourcesStay.
  if (request.operation == Operation::Move) markDestsInMovingFolders(listing, plan);
  checkRenames(listing, plan, excluded,
               {request.operation == Operation::Copy, request.naming.onClash, request.folders.get(),
                &request.naming.counterOrder});
  return plan;
}

// Names and destinations come ready-made: a row past the end of either vector keeps an empty one.
// The clash rule is Skip, with no folder contents and no counter order.
Plan planPlaces(const Listing& listing, Operation operation, std::vector<Text> newNames,
                std::vector<Text> dests, const std::vector<size_t>& firstSteps) {
  Plan plan;
  plan.operation = operation;
  plan.rows.resize(listing.size());
  linkSteps(plan, firstSteps);
  for (size_t i = 0; i < listing.size(); ++i) {
    PlannedRow& row = plan.rows[i];
    row.check = commonCheck(listing.row(i), listing.keyword(), {});
    if (i < newNames.size()) row.newName = std::move(newNames[i]);
    if (i < dests.size()) row.dest = std::move(dests[i]);
    if (row.check != Check::Ok) continue;
    const NameProblem problem =
        intoItself(listing.row(i), row.dest) ? NameProblem::DestIntoItself : destProblem(row.dest);
    if (problem != NameProblem::None) {
      row.check = Check::InvalidDest;
      row.problem = problem;
    }
  }
  checkRenames(listing, plan, {}, {operation == Operation::Copy, OnClash::Skip, nullptr, nullptr});
  return plan;
}

// Each destination once, in row order, from rows that are Ok, Exists or Duplicate; the set holds
// views of the plan's own texts.
std::vector<Text> destFolders(const Plan& plan) {
  std::vector<Text> folders;
  std::unordered_set<std::string_view> seen;
  for (const PlannedRow& row : plan.rows) {
    if (row.dest.empty()) continue;
    if (row.check != Check::Ok && row.check != Check::Exists && row.check != Check::Duplicate)
      continue;
    if (seen.insert(row.dest).second) folders.push_back(row.dest);
  }
  return folders;
}

}  // namespace netdisk
