#include "plan/plan.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "plan/plan_checks.h"
#include "plan/rename_rules.h"
#include "plan/row_parts.h"
#include "plan/rule_chain.h"
#include "text/codepage.h"
#include "text/compiled_pattern.h"

namespace netdisk {
namespace plan_checks {

std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The folder a row's new name is given in: its destination, else its own ("" the root).
std::string_view targetFolder(const Listing& listing, const Plan& plan, size_t i) {
  const Text& dest = plan.rows[i].dest;
  if (dest.empty()) return folderOf(listing.row(i).path);
  return dest == "/" ? std::string_view() : std::string_view(dest);
}

// The folder and the name with A-Z folded, as the service compares names of one folder, into
// `key` (reused, so that a plan of many rows does not allocate per row).
void foldedKey(std::string_view folder, std::string_view name, Text& key) {
  key.assign(folder);
  key += '\0';
  for (size_t i = 0; i < name.size(); ++i) {
    if (codepage::characterSize(name, i) == 2) {
      key += name[i];
      key += name[++i];
    } else {
      const char c = name[i];
      key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    }
  }
}

// A hash of the folder and the name with A-Z folded, as the service compares names (a two-byte
// character taken whole), made without copying either.
uint64_t foldedHash(std::string_view folder, std::string_view name) {
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (const char c : folder) mix(static_cast<unsigned char>(c));
  mix(0);
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (codepage::characterSize(name, i) == 2) {
      mix(static_cast<unsigned char>(c));
      c = name[++i];
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 0x20);
    }
    mix(static_cast<unsigned char>(c));
  }
  return hash;
}

// Rows that would get the same name in one folder are duplicates. The table holds the first row
// of each key only (hashes compared first, then the keys whole): a later row with that key is
// marked with it, so that a thousand equal names cost a thousand probes, not a million.
void markDuplicates(const Listing& listing, Plan& plan, const std::vector<size_t>& candidates,
                    const std::vector<uint64_t>& newHashes) {
  size_t slots = 16;
  while (slots < 2 * candidates.size()) slots *= 2;
  std::vector<std::pair<uint64_t, size_t>> table(slots, {0, kNoRow});  // (hash of the key, row)
  Text key, other;
  for (const size_t i : candidates) {
    const uint64_t hash = newHashes[i];
    size_t at = hash & (slots - 1);
    bool seen = false;
    for (; table[at].second != kNoRow; at = (at + 1) & (slots - 1)) {
      if (table[at].first != hash) continue;
      const size_t first = table[at].second;
      foldedKey(targetFolder(listing, plan, i), plan.rows[i].newName, key);
      foldedKey(targetFolder(listing, plan, first), plan.rows[first].newName, other);
      if (key != other) continue;
      plan.rows[i].check = plan.rows[first].check = Check::Duplicate;
      plan.rows[i].other = first;
      if (plan.rows[first].other == kNoRow) plan.rows[first].other = i;
      seen = true;
      break;
    }
    if (!seen) table[at] = {hash, i};
  }
}

// The checks every batch makes before its own, in their order of precedence; Ok when none holds.
Check commonCheck(const ListedFile& row, const Text& keyword, const Filter& filter) {
  if (row.problem != PathProblem::None) return Check::Unsendable;
  if (!row.selected) return Check::NotSelected;
  if (!passesFilter(row, filter)) return Check::Filtered;
  // Stepping by characters as code page 936 reads them, as the service's search matches names.
  if (!keyword.empty() && findInName(row.name, keyword) == std::string_view::npos)
    return Check::NotMatching;
  return Check::Ok;
}

// Rows whose new path is the path of a listed row that stays where it is get Exists, until
// no more change (a row that stays may keep another from moving in). A copy leaves every
// listed row where it is (`sourcesStay`).
void markTakenTargets(Plan& plan, const Holders& holders, bool sourcesStay) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < plan.rows.size(); ++i) {
      PlannedRow& row = plan.rows[i];
      if (row.check != Check::Ok || holders[i] == kNoRow) continue;
      if (!sourcesStay && plan.rows[holders[i]].check == Check::Ok) continue;
      row.check = Check::Exists;
      row.other = holders[i];
      changed = true;
    }
  }
}

// The Ok rows in an order that works, list order where nothing forces another. Rows that no
// order serves (a ring of names, a -> b -> a, and the rows that wait for one) are left out, in
// `unordered`.
std::vector<size_t> orderRenames(const Listing& listing, Plan& plan, const Holders& holders,
                                 std::vector<size_t>& unordered) {
  std::vector<size_t> okRows;
  bool anyFolder = false;
  for (size_t i = 0; i < plan.rows.size(); ++i) {
    if (plan.rows[i].check != Check::Ok) continue;
    okRows.push_back(i);
    anyFolder = anyFolder || listing.row(i).isDir;
  }
  std::unordered_map<size_t, std::vector<size_t>> after;  // row -> rows that must follow it
  std::unordered_map<size_t, int> waitsFor;
  auto mustPrecede = [&](size_t first, size_t then) {
    after[first].push_back(then);
    ++waitsFor[then];
  };
  for (const size_t i : okRows) {
    // Taking the name of a row that moves away: after that row.
    if (holders[i] != kNoRow) mustPrecede(holders[i], i);
    // A second step: after the first, which gives the file the name it starts from.
    const size_t first = plan.rows[i].firstStep;
    if (first != kNoRow && plan.rows[first].check == Check::Ok) mustPrecede(first, i);
    if (!anyFolder) continue;
    // Inside a folder that is renamed too: before that folder.
    for (std::string_view up = folderOf(listing.row(i).path); !up.empty(); up = folderOf(up)) {
      const size_t folder = listing.find(up);
      if (folder != Listing::npos && listing.row(folder).isDir &&
          plan.rows[folder].check == Check::Ok)
        mustPrecede(i, folder);
    }
  }
  if (after.empty()) return okRows;

  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
  for (const size_t i : okRows)
    if (!waitsFor.count(i)) ready.push(i);
  std::vector<size_t> order;
  order.reserve(okRows.size());
  while (!ready.empty()) {
    const size_t i = ready.top();
    ready.pop();
    order.push_back(i);
    for (const size_t next : after[i])
      if (--waitsFor[next] == 0) ready.push(next);
  }
  if (order.size() < okRows.size()) {
    std::unordered_set<size_t> ordered(order.begin(), order.end());
    for (const size_t i : okRows)
      if (!ordered.count(i)) unordered.push_back(i);
  }
  return order;
}

void count(const Listing& listing, Plan& plan) {
  for (size_t i = 0; i < plan.rows.size(); ++i) {
    const PlannedRow& row = plan.rows[i];
    ++plan.byCheck[static_cast<size_t>(row.check)];
    if (row.check != Check::Ok) ++plan.skipped;
    if (row.carrier != kNoRow) ++plan.carried;
  }
  for (const size_t i : plan.order) plan.folders += listing.row(i).isDir ? 1 : 0;
}

// The checks of a renamed row that need no other row; true when it stays Ok (a candidate for
// the checks that compare rows).
bool checkOwnName(const ListedFile& file, PlannedRow& row, bool excluded) {
  // A row whose name does not hold the keyword, or that the filter leaves out, keeps its
  // name; a row left out for itself still shows what it would become.
  if (row.check == Check::NotMatching || row.check == Check::Filtered) row.newName = file.name;
  if (row.check != Check::Ok) return false;
  const bool samePlace =
      row.dest.empty() || std::string_view(row.dest == "/" ? "" : row.dest) == folderOf(file.path);
  if (excluded)
    row.check = Check::Excluded;
  else if (row.newName == file.name && samePlace)
    row.check = Check::Unchanged;
  else if ((row.problem = nameProblem(row.newName)) != NameProblem::None)
    row.check = Check::InvalidName;
  return row.check == Check::Ok;
}

// The listed row that holds each candidate's new name, names compared as the service compares
// them (A-Z as a-z): every row in an open-addressed table of (hash, row), compared whole where
// the hashes meet. `newHashes`: each candidate's new name's hash.
Holders findHolders(const Listing& listing, const Plan& plan, const std::vector<size_t>& candidates,
                    const std::vector<uint64_t>& newHashes) {
  Holders holders(listing.size(), kNoRow);
  size_t slots = 16;
  while (slots < 2 * listing.size()) slots *= 2;
  std::vector<std::pair<uint64_t, size_t>> byName(slots, {0, kNoRow});
  std::vector<uint64_t> listedHashes(candidates.empty() ? 0 : listing.size());
  inRowParts(listedHashes.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      listedHashes[i] = foldedHash(folderOf(listing.row(i).path), listing.row(i).name);
  });
  for (size_t i = 0; i < listedHashes.size(); ++i) {
    // A second step's row names a file that is not there yet: it holds no name.
    if (plan.rows[i].firstStep != kNoRow) continue;
    const uint64_t hash = listedHashes[i];
    size_t at = hash & (slots - 1);
    while (byName[at].second != kNoRow) at = (at + 1) & (slots - 1);
    byName[at] = {hash, i};
  }
  for (const size_t i : candidates) {
    if (plan.rows[i].check != Check::Ok) continue;
    const std::string_view folder = targetFolder(listing, plan, i);
    const uint64_t hash = newHashes[i];
    for (size_t at = hash & (slots - 1); byName[at].second != kNoRow; at = (at + 1) & (slots - 1)) {
      const size_t row = byName[at].second;
      if (byName[at].first != hash || row == i) continue;
      if (folderOf(listing.row(row).path) == folder &&
          sameName(listing.row(row).name, plan.rows[i].newName)) {
        holders[i] = row;
        break;
      }
    }
  }
  return holders;
}

// A temporary name for a row of a ring: its new name with ".~N", the first N that no listed
// name of its folder, no name the folder holds besides and no other temporary name has.
Text temporaryName(std::string_view folder, const Text& name, const std::unordered_set<Text>& taken,
                   std::unordered_set<Text>& given) {
  Text key;
  for (size_t n = 1;; ++n) {
    Text candidate = name + ".~" + std::to_string(n);
    foldedKey(folder, candidate, key);
    if (taken.count(key) || given.count(key)) continue;
    given.insert(key);
    return candidate;
  }
}

// Orders the Ok rows (Exists spread to the rows a staying row blocks). Rows in a ring of names
// go in two steps: each gets a temporary name (`via`) and goes after the rest; a row whose
// temporary name the service would refuse is skipped as Duplicate, and the rest ordered again.
void orderWithRings(const Listing& listing, Plan& plan, const Holders& holders, bool sourcesStay,
                    const std::unordered_set<Text>& outside) {
  for (;;) {
    markTakenTargets(plan, holders, sourcesStay);
    std::vector<size_t> ring;
    plan.order = orderRenames(listing, plan, holders, ring);
    if (ring.empty()) return;
    std::unordered_set<Text> taken = outside, given;
    Text key;
    for (size_t i = 0; i < listing.size(); ++i) {
      foldedKey(folderOf(listing.row(i).path), listing.row(i).name, key);
      taken.insert(key);
      foldedKey(targetFolder(listing, plan, i), plan.rows[i].newName, key);
      taken.insert(key);
    }
    bool refused = false;
    for (const size_t i : ring) {
      PlannedRow& row = plan.rows[i];
      row.via = temporaryName(folderOf(listing.row(i).path), listing.row(i).name, taken, given);
      if (nameProblem(row.via) == NameProblem::None) continue;
      row.via.clear();
      row.check = Check::Duplicate;
      refused = true;
    }
    if (refused) {
      for (const size_t i : ring) plan.rows[i].via.clear();
      continue;
    }
    plan.order.insert(plan.order.end(), ring.begin(), ring.end());
    return;
  }
}

// The names of the destination folders that no listed row has, as folded keys.
std::unordered_set<Text> namesOutside(const Listing& listing, const FolderNames* folders) {
  std::unordered_set<Text> keys;
  if (!folders) return keys;
  Text key;
  for (const auto& [folder, names] : folders->names) {
    const std::string_view at = folder == "/" ? std::string_view() : std::string_view(folder);
    for (const Text& name : names) {
      if (listing.find(Text(at) + "/" + name) != Listing::npos) continue;
      foldedKey(at, name, key);
      keys.insert(key);
    }
  }
  return keys;
}

// "stem (n).ext" ("name (n)" for a folder or a name without an extension).
Text numberedName(const Text& name, bool isDir, size_t n) {
  const size_t dot = isDir ? Text::npos : extensionDot(name);
  const Text tail = " (" + std::to_string(n) + ")";
  if (dot == Text::npos) return name + tail;
  return name.substr(0, dot) + tail + name.substr(dot);
}

// With OnClash::Number, each candidate whose new name is taken in its target folder — by a
// name that stays there, or by a row numbered before it — gets the first free numbered name
// that no listed row and no other new name has.
void numberClashes(const Listing& listing, Plan& plan, const std::vector<size_t>& candidates,
                   const std::unordered_set<Text>& outside, const ClashRules& rules) {
  std::vector<char> isCandidate(listing.size(), 0);
  for (const size_t i : candidates) isCandidate[i] = 1;
  std::unordered_set<Text> staying = outside, listed;
  Text key;
  for (size_t i = 0; i < listing.size(); ++i) {
    foldedKey(folderOf(listing.row(i).path), listing.row(i).name, key);
    listed.insert(key);
    if (rules.sourcesStay || !isCandidate[i]) staying.insert(key);
  }
  std::vector<size_t> order;
  if (rules.numberOrder && rules.numberOrder->size() == listing.size()) {
    for (const size_t i : *rules.numberOrder)
      if (i < listing.size() && isCandidate[i]) order.push_back(i);
  } else {
    order = candidates;
  }
  std::unordered_set<Text> given;
  for (const size_t i : order) {
    PlannedRow& row = plan.rows[i];
    const std::string_view folder = targetFolder(listing, plan, i);
    foldedKey(folder, row.newName, key);
    if (staying.count(key) || given.count(key)) {
      const Text wanted = row.newName;
      for (size_t n = 1;; ++n) {
        row.newName = numberedName(wanted, listing.row(i).isDir, n);
        foldedKey(folder, row.newName, key);
        if (!staying.count(key) && !given.count(key) && !listed.count(key)) break;
      }
      if ((row.problem = nameProblem(row.newName)) != NameProblem::None)
        row.check = Check::InvalidName;
    }
    given.insert(key);
  }
}

// The checks and the order of a rename (or a move or copy) whose new names are set;
// `excluded` marks rows the rule left alone (empty: none).
void checkRenames(const Listing& listing, Plan& plan, const std::vector<bool>& excluded,
                  const ClashRules& rules) {
  std::vector<char> ownNameOk(listing.size(), 0);
  inRowParts(listing.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      ownNameOk[i] = checkOwnName(listing.row(i), plan.rows[i], !excluded.empty() && excluded[i]);
  });
  std::vector<size_t> candidates;
  for (size_t i = 0; i < listing.size(); ++i)
    if (ownNameOk[i]) candidates.push_back(i);
  const std::unordered_set<Text> outside = namesOutside(listing, rules.folders);
  if (rules.onClash == OnClash::Number) {
    numberClashes(listing, plan, candidates, outside, rules);
    std::erase_if(candidates, [&](size_t i) { return plan.rows[i].check != Check::Ok; });
  }
  // Each new name's hash (the folder and the name, A-Z folded), made once for both checks.
  std::vector<uint64_t> newHashes(listing.size(), 0);
  inRowParts(candidates.size(), [&](size_t begin, size_t end) {
    for (size_t c = begin; c < end; ++c) {
      const size_t i = candidates[c];
      newHashes[i] = foldedHash(targetFolder(listing, plan, i), plan.rows[i].newName);
    }
  });
  markDuplicates(listing, plan, candidates, newHashes);
  // A name the destination folder holds besides the listed rows is taken.
  if (!outside.empty()) {
    Text key;
    for (const size_t i : candidates) {
      if (plan.rows[i].check != Check::Ok) continue;
      foldedKey(targetFolder(listing, plan, i), plan.rows[i].newName, key);
      if (outside.count(key)) plan.rows[i].check = Check::Exists;
    }
  }
  const Holders holders = findHolders(listing, plan, candidates, newHashes);
  orderWithRings(listing, plan, holders, rules.sourcesStay, outside);
  count(listing, plan);
}

// The outermost listed folder above `path` whose row is in `sent`, or kNoRow.
size_t outermostSentFolder(const Listing& listing, const Plan& plan, std::string_view path) {
  size_t holder = kNoRow;
  for (std::string_view up = folderOf(path); !up.empty(); up = folderOf(up)) {
    const size_t folder = listing.find(up);
    if (folder != Listing::npos && listing.row(folder).isDir &&
        plan.rows[folder].check == Check::Ok)
      holder = folder;
  }
  return holder;
}

// A delete or a restore sends a folder for what it holds: a listed row inside a folder that
// goes is carried by it, whatever its own check. The rest of the Ok rows are the order.
void carryInsideFolders(const Listing& listing, Plan& plan) {
  bool anyFolder = false;
  for (size_t i = 0; i < listing.size(); ++i)
    anyFolder = anyFolder || (plan.rows[i].check == Check::Ok && listing.row(i).isDir);
  for (size_t i = 0; anyFolder && i < listing.size(); ++i) {
    const size_t carrier = outermostSentFolder(listing, plan, listing.row(i).path);
    if (carrier != kNoRow) {
      plan.rows[i].carrier = carrier;
      plan.rows[i].check = Check::Ok;
    }
  }
  for (size_t i = 0; i < listing.size(); ++i)
    if (plan.rows[i].check == Check::Ok && plan.rows[i].carrier == kNoRow) plan.order.push_back(i);
  count(listing, plan);
}

}  // namespace plan_checks

using namespace plan_checks;

bool passesFilter(const ListedFile& row, const Filter& filter) {
  if (filter.only == Filter::Kinds::Files && row.isDir) return false;
  if (filter.only == Filter::Kinds::Folders && !row.isDir) return false;
  const std::int64_t mtime = row.meta.mtime;
  if (filter.newer >= 0 && (mtime == FileMeta::kUnknown || mtime < filter.newer)) return false;
  if (filter.older >= 0 && (mtime == FileMeta::kUnknown || mtime >= filter.older)) return false;
  const bool sized = !row.isDir && row.meta.size != FileMeta::kUnknown;
  if (filter.minSize >= 0 && (!sized || row.meta.size < filter.minSize)) return false;
  if (filter.maxSize >= 0 && (!sized || row.meta.size > filter.maxSize)) return false;
  if (filter.extensions.empty()) return true;
  if (row.isDir) return false;  // a folder has no extension
  const size_t dot = extensionDot(row.name);
  if (dot == Text::npos) return false;
  const std::string_view extension = std::string_view(row.name).substr(dot + 1);
  for (const Text& wanted : filter.extensions)
    if (sameName(extension, wanted)) return true;
  return false;
}

namespace plan_checks {

NameProblem missingDateProblem(DateField field) {
  switch (field) {
    case DateField::Mtime:
      return NameProblem::NoMtime;
    case DateField::Ctime:
      return NameProblem::NoCtime;
    case DateField::LocalMtime:
      return NameProblem::NoLocalMtime;
    case DateField::LocalCtime:
      return NameProblem::NoLocalCtime;
  }
  return NameProblem::NoMtime;
}

// The part of a rename's plan that looks at one row at a time: the common checks, the counter's
// places, and the names the rules give the rows of `only` (every row when null). False when the
// rules cannot be used (`plan` then renames nothing and is whole).
bool nameRows(const Listing& listing, const RenameRequest& request, Plan& plan,
              std::vector<bool>& excluded, const std::vector<size_t>* only) {
  plan.rows.resize(listing.size());
  RuleError error;
  std::optional<RuleChain> chain = RuleChain::make(request.rules, error);
  // The counter needs every row's common check; else the rows named are enough.
  const bool everyRow = !only || !chain || chain->counts();
  if (everyRow) {
    inRowParts(listing.size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        plan.rows[i].check = commonCheck(listing.row(i), listing.keyword(), request.filter);
    });
  } else {
    for (const size_t i : *only)
      if (i < listing.size())
        plan.rows[i].check = commonCheck(listing.row(i), listing.keyword(), request.filter);
  }
  // The counter counts the rows the common checks let through, in the counter's order; a row
  // left out shows the number the next one gets.
  std::vector<size_t> countedAt(listing.size(), 0);
  std::vector<size_t> countedInFolder;
  if (chain && chain->counts()) {
    size_t counted = 0;
    // A counter that starts again in each folder counts the rows of each folder apart.
    const bool perFolder = chain->countsPerFolder();
    if (perFolder) countedInFolder.assign(listing.size(), 0);
    std::unordered_map<std::string_view, size_t> inFolder;
    const auto visit = [&](size_t i) {
      if (i >= listing.size()) return;
      countedAt[i] = counted;
      const bool ok = plan.rows[i].check == Check::Ok;
      if (ok) ++counted;
      if (!perFolder) return;
      const std::string_view path = listing.row(i).path;
      size_t& folder = inFolder[path.substr(0, path.rfind('/') + 1)];
      countedInFolder[i] = folder;
      if (ok) ++folder;
    };
    if (request.counterOrder.size() == listing.size()) {
      for (const size_t i : request.counterOrder) visit(i);
    } else {
      for (size_t i = 0; i < listing.size(); ++i) visit(i);
    }
    // Every number a name is given must be written: a row left out shows the next one.
    size_t numbers = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
      const Check check = plan.rows[i].check;
      if (check != Check::NotMatching && check != Check::Filtered)
        numbers = std::max(numbers, countedAt[i] + 1);
    }
    if (!chain->countersFit(numbers, error)) chain.reset();
  }
  if (!chain) {
    // Rules that cannot be used rename nothing.
    plan.ruleError = error;
    for (size_t i = 0; i < listing.size(); ++i) {
      plan.rows[i].newName = listing.row(i).name;
      if (plan.rows[i].check == Check::Ok) plan.rows[i].check = Check::Unchanged;
    }
    count(listing, plan);
    return false;
  }
  std::vector<char> excludedRows(listing.size(), 0);
  const auto name = [&](size_t i, LocalDays& days, const MatchLease& lease) {
    const Check check = plan.rows[i].check;
    if (check == Check::NotMatching || check == Check::Filtered) return;
    const ListedFile& file = listing.row(i);
    TokenRow row{file.name,
                 file.path,
                 &file.meta,
                 countedAt[i],
                 countedInFolder.empty() ? 0 : countedInFolder[i],
                 &days,
                 &lease};
    ChainResult next = chain->apply(row);
    plan.rows[i].newName = std::move(next.name);
    excludedRows[i] = next.excluded;
    if ((next.patternLimit || next.missingDate) && check == Check::Ok) {
      plan.rows[i].check = Check::InvalidName;
      plan.rows[i].problem =
          next.patternLimit ? NameProblem::PatternLimit : missingDateProblem(*next.missingDate);
    }
  };
  if (only) {
    LocalDays days;
    const MatchLease lease;
    for (const size_t i : *only)
      if (i < listing.size()) name(i, days, lease);
  } else {
    // Each row is named on its own: a long listing is cut in parts named side by side.
    inRowParts(listing.size(), [&](size_t begin, size_t end) {
      LocalDays days;
      const MatchLease lease;
      for (size_t i = begin; i < end; ++i) name(i, days, lease);
    });
  }
  excluded.assign(excludedRows.begin(), excludedRows.end());
  return true;
}

}  // namespace plan_checks

Plan planRenameRows(const Listing& listing, const RenameRequest& request,
                    const std::vector<size_t>& rows) {
  Plan plan;
  std::vector<bool> excluded;
  if (!nameRows(listing, request, plan, excluded, &rows)) return plan;
  for (const size_t i : rows)
    if (i < listing.size()) checkOwnName(listing.row(i), plan.rows[i], excluded[i]);
  return plan;
}

Plan planRename(const Listing& listing, const RenameRequest& request) {
  Plan plan;
  std::vector<bool> excluded;
  if (!nameRows(listing, request, plan, excluded, nullptr)) return plan;
  checkRenames(listing, plan, excluded, {false, request.onClash, nullptr, &request.counterOrder});
  // A rename table's lines that name no listed file rename nothing: they are counted, so that
  // a table made for other files, or a path mistyped, is seen.
  for (const Rule& rule : request.rules) {
    if (rule.kind != RuleKind::Mapping || !rule.table) continue;
    for (const auto& [path, name] : *rule.table)
      if (listing.find(path) == Listing::npos) plan.unmatchedTableLines.push_back(path);
  }
  std::sort(plan.unmatchedTableLines.begin(), plan.unmatchedTableLines.end());
  return plan;
}

namespace plan_checks {

// Links the given steps: `firstSteps[i]` is row i's first step, or kNoRow.
void linkSteps(Plan& plan, const std::vector<size_t>& firstSteps) {
  for (size_t i = 0; i < firstSteps.size() && i < plan.rows.size(); ++i) {
    const size_t first = firstSteps[i];
    if (first == kNoRow || first >= plan.rows.size()) continue;
    plan.rows[i].firstStep = first;
    plan.rows[first].secondStep = i;
  }
}

}  // namespace plan_checks

Plan planNames(const Listing& listing, std::vector<Text> newNames,
               const std::vector<size_t>& firstSteps) {
  Plan plan;
  plan.rows.resize(listing.size());
  linkSteps(plan, firstSteps);
  for (size_t i = 0; i < listing.size(); ++i) {
    plan.rows[i].check = commonCheck(listing.row(i), listing.keyword(), {});
    if (i < newNames.size()) plan.rows[i].newName = std::move(newNames[i]);
  }
  checkRenames(listing, plan, {});
  return plan;
}

Plan planDelete(const Listing& listing, const DeleteRequest& request) {
  Plan plan;
  plan.operation = Operation::Delete;
  plan.rows.resize(listing.size());
  for (size_t i = 0; i < listing.size(); ++i) {
    const ListedFile& file = listing.row(i);
    PlannedRow& row = plan.rows[i];
    row.newName = file.name;
    row.check = commonCheck(file, listing.keyword(), request.filter);
    if (row.check == Check::Ok && file.isDir && !request.includeFolders) row.check = Check::Folder;
  }
  carryInsideFolders(listing, plan);
  return plan;
}

Plan planRestore(const Listing& listing) {
  Plan plan;
  plan.operation = Operation::Restore;
  plan.rows.resize(listing.size());
  for (size_t i = 0; i < listing.size(); ++i) {
    const ListedFile& file = listing.row(i);
    PlannedRow& row = plan.rows[i];
    row.newName = file.name;
    row.check = commonCheck(file, {}, {});
    // The recycle bin restores by fs_id: a row without one cannot be sent.
    if (row.check == Check::Ok && file.fsId == 0) row.check = Check::Unsendable;
  }
  carryInsideFolders(listing, plan);
  return plan;
}

}  // namespace netdisk
