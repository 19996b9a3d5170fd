#include "plan/plan.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "listing/name_check.h"
#include "listing/row_texts.h"
#include "plan/rename_rules.h"
#include "plan/row_check.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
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

// Rows that would get the same name in one folder are duplicates: the keys are compared by
// their hash first, then whole.
void markDuplicates(Listing& listing, const std::vector<size_t>& candidates) {
  std::vector<std::pair<size_t, size_t>> hashed;  // (hash of the key, row)
  hashed.reserve(candidates.size());
  Text key;
  for (const size_t i : candidates) {
    foldedKey(folderOf(listing.row(i).path), listing.row(i).newName, key);
    hashed.emplace_back(std::hash<std::string_view>()(key), i);
  }
  std::sort(hashed.begin(), hashed.end());
  Text other;
  for (size_t a = 0; a < hashed.size(); ++a) {
    for (size_t b = a + 1; b < hashed.size() && hashed[b].first == hashed[a].first; ++b) {
      const ListedFile& first = listing.row(hashed[a].second);
      const ListedFile& second = listing.row(hashed[b].second);
      foldedKey(folderOf(first.path), first.newName, key);
      foldedKey(folderOf(second.path), second.newName, other);
      if (key != other) continue;
      listing.row(hashed[a].second).check = Check::Duplicate;
      listing.row(hashed[b].second).check = Check::Duplicate;
    }
  }
}

// The checks every batch makes before its own, in their order of precedence; Ok when none holds.
Check commonCheck(const ListedFile& row, const Text& keyword) {
  if (!row.exact || !rowIsSendable(row.name, row.path)) return Check::Unsendable;
  if (!row.selected) return Check::NotSelected;
  if (!keyword.empty() && findText(row.name, keyword, std::nullopt, /*ignoreCase=*/true) == -1)
    return Check::NotMatching;
  return Check::Ok;
}

// For each row that would move: the listed row whose path its new path is (npos when none).
using Holders = std::vector<size_t>;

// Rows whose new path is the path of a listed row that stays where it is get Exists, until
// no more change (a row that stays may keep another from moving in).
void markTakenTargets(Listing& listing, const Holders& holders) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < listing.size(); ++i) {
      ListedFile& row = listing.row(i);
      if (row.check != Check::Ok || holders[i] == Listing::npos) continue;
      if (listing.row(holders[i]).check == Check::Ok) continue;
      row.check = Check::Exists;
      changed = true;
    }
  }
}

// The Ok rows in an order that works, list order where nothing forces another. Rows that no
// order serves (a ring of names, a -> b -> a) are left out and given Duplicate.
std::vector<size_t> orderRenames(Listing& listing, const Holders& holders, bool& ringFound) {
  std::vector<size_t> okRows;
  bool anyFolder = false;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing.row(i).check != Check::Ok) continue;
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
    if (holders[i] != Listing::npos) mustPrecede(holders[i], i);
    if (!anyFolder) continue;
    // Inside a folder that is renamed too: before that folder.
    for (std::string_view up = folderOf(listing.row(i).path); !up.empty(); up = folderOf(up)) {
      const size_t folder = listing.find(up);
      if (folder != Listing::npos && listing.row(folder).isDir &&
          listing.row(folder).check == Check::Ok)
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
    ringFound = true;
    std::unordered_set<size_t> ordered(order.begin(), order.end());
    for (const size_t i : okRows)
      if (!ordered.count(i)) listing.row(i).check = Check::Duplicate;
  }
  return order;
}

void count(Plan& plan, const Listing& listing) {
  for (const ListedFile& row : listing.rows()) {
    ++plan.byCheck[static_cast<size_t>(row.check)];
    if (row.check != Check::Ok) ++plan.skipped;
  }
}

// The checks and the order of a rename whose new names are set; `excluded` marks rows the rule
// left alone (empty: none).
Plan checkRenames(Listing& listing, const std::vector<bool>& excluded) {
  std::vector<size_t> candidates;
  for (size_t i = 0; i < listing.size(); ++i) {
    ListedFile& row = listing.row(i);
    row.check = commonCheck(row, listing.keyword());
    if (row.check == Check::NotMatching) row.newName = row.name;
    if (row.check != Check::Ok) continue;
    if (!excluded.empty() && excluded[i]) {
      row.check = Check::Excluded;
    } else if (row.newName == row.name) {
      row.check = Check::Unchanged;
    } else if (nameProblem(row.newName) != NameProblem::None) {
      row.check = Check::InvalidName;
    } else {
      candidates.push_back(i);
    }
  }
  markDuplicates(listing, candidates);
  Holders holders(listing.size(), Listing::npos);
  Text target;
  for (const size_t i : candidates) {
    const ListedFile& row = listing.row(i);
    if (row.check != Check::Ok) continue;
    target.assign(folderOf(row.path)).append("/").append(row.newName);
    const size_t holder = listing.find(target);
    if (holder != i) holders[i] = holder;
  }
  Plan plan;
  for (bool ringFound = true; ringFound;) {
    ringFound = false;
    markTakenTargets(listing, holders);
    plan.order = orderRenames(listing, holders, ringFound);
  }
  count(plan, listing);
  return plan;
}

}  // namespace

Plan planRename(Listing& listing, const RenameRequest& request) {
  std::vector<bool> excluded(listing.size(), false);
  for (size_t i = 0; i < listing.size(); ++i) {
    ListedFile& row = listing.row(i);
    NewName next = newNameFor(row.name, request);
    row.newName = std::move(next.name);
    excluded[i] = next.excluded;
  }
  return checkRenames(listing, excluded);
}

Plan planNames(Listing& listing) { return checkRenames(listing, {}); }

Plan planDelete(Listing& listing, const DeleteRequest& request) {
  Plan plan;
  for (size_t i = 0; i < listing.size(); ++i) {
    ListedFile& row = listing.row(i);
    row.newName = row.name;
    row.check = commonCheck(row, listing.keyword());
    if (row.check == Check::Ok && row.isDir && !request.includeFolders) row.check = Check::Folder;
    if (row.check == Check::Ok) plan.order.push_back(i);
  }
  count(plan, listing);
  return plan;
}

namespace {

// "<verb> N 个", then the skipped rows counted by check.
Text summary(const Plan& plan, const char* verb) {
  static const char* const shortNames[kCheckCount] = {"",           "不变",  "排除",   "不含关键字",
                                                      "名称不合法", "重名",  "已存在", "无法发送",
                                                      "未选中",     "文件夹"};
  std::string text = std::string(verb) + " " + groupedNumber(plan.order.size()) + " 个";
  if (plan.skipped > 0) {
    text += "，跳过 " + groupedNumber(plan.skipped) + " 个（";
    bool first = true;
    for (size_t check = 1; check < kCheckCount; ++check) {
      if (plan.byCheck[check] == 0) continue;
      if (!first) text += "，";
      text += std::string(shortNames[check]) + " " + groupedNumber(plan.byCheck[check]);
      first = false;
    }
    text += "）";
  }
  return codepage::utf8ToGbk(text);
}

}  // namespace

Text renameSummary(const Plan& plan) { return summary(plan, "将重命名"); }

Text deleteSummary(const Plan& plan) { return summary(plan, "将删除"); }

}  // namespace netdisk
