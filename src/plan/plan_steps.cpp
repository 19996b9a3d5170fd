// A plan's rows in rings of names laid out in two steps.
#include <string_view>

#include "plan/plan.h"
#include "plan/plan_checks.h"

namespace netdisk {

using namespace plan_checks;

void splitSteps(Listing& listing, Plan& plan) {
  bool any = false;
  for (size_t i = 0, rows = plan.rows.size(); i < rows; ++i) {
    if (plan.rows[i].via.empty()) continue;
    any = true;
    const ListedFile source = listing.row(i);
    ListedFile renamed;
    renamed.name = plan.rows[i].via;
    renamed.path = source.path.substr(0, source.path.rfind('/') + 1) + renamed.name;
    renamed.isDir = source.isDir;
    // No fs_id of its own (one id at two paths would mark both rows): the second step names
    // the file by its temporary path.
    renamed.meta = source.meta;
    PlannedRow& first = plan.rows[i];
    const size_t at = listing.size();
    if (plan.rows[i].check != Check::Ok || !listing.append(std::move(renamed))) {
      first.via.clear();
      if (first.check == Check::Ok) first.check = Check::Duplicate;
      continue;
    }
    PlannedRow second;
    second.newName = std::move(first.newName);
    second.dest = std::move(first.dest);
    second.firstStep = i;
    first.newName = std::move(first.via);
    first.via.clear();
    // The first step stays in the row's folder.
    if (!second.dest.empty())
      first.dest = Text(folderOf(source.path).empty() ? "/" : folderOf(source.path));
    first.secondStep = at;
    plan.rows.push_back(std::move(second));
  }
  if (!any) return;
  std::vector<size_t> candidates;
  std::vector<uint64_t> newHashes(listing.size(), 0);
  for (size_t i = 0; i < listing.size(); ++i) {
    if (plan.rows[i].check != Check::Ok) continue;
    candidates.push_back(i);
    newHashes[i] = foldedHash(targetFolder(listing, plan, i), plan.rows[i].newName);
  }
  const Holders holders = findHolders(listing, plan, candidates, newHashes);
  orderWithRings(listing, plan, holders, plan.operation == Operation::Copy, {});
  plan.byCheck = {};
  plan.skipped = plan.carried = plan.folders = 0;
  count(listing, plan);
}

}  // namespace netdisk
