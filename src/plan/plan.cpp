#include "plan/plan.h"

#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "listing/row_texts.h"
#include "plan/name_check.h"
#include "plan/rename_rules.h"
#include "plan/row_check.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

Text pathIn(std::string_view folder, std::string_view name) {
  Text path(folder);
  path += '/';
  path += name;
  return path;
}

// A name with A-Z folded, as the service compares names of one folder.
Text foldedKey(std::string_view folder, std::string_view name) {
  Text key(folder);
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
  return key;
}

// The checks every batch makes before its own, in their order of precedence; Ok when none holds.
Check commonCheck(const ListedFile& row, const Text& keyword) {
  if (!row.exact || !rowIsSendable(row.name, row.path)) return Check::Unsendable;
  if (!row.selected) return Check::NotSelected;
  if (!keyword.empty() && findText(row.name, keyword, std::nullopt, /*ignoreCase=*/true) == -1)
    return Check::NotMatching;
  return Check::Ok;
}

// Rows whose new path is the path of a listed row that stays where it is get Exists, until
// no more change (a row that stays may keep another from moving in).
void markTakenTargets(Listing& listing) {
  for (bool changed = true; changed;) {
    changed = false;
    std::unordered_set<std::string_view> staying;
    for (const ListedFile& row : listing.rows())
      if (row.check != Check::Ok) staying.insert(row.path);
    for (size_t i = 0; i < listing.size(); ++i) {
      ListedFile& row = listing.row(i);
      if (row.check == Check::Ok && staying.count(pathIn(folderOf(row.path), row.newName))) {
        row.check = Check::Exists;
        changed = true;
      }
    }
  }
}

// The Ok rows in an order that works, list order where nothing forces another. Rows that no
// order serves (a ring of names, a -> b -> a) are left out and given Duplicate.
std::vector<size_t> orderRenames(Listing& listing, bool& ringFound) {
  std::vector<size_t> okRows;
  std::unordered_map<std::string_view, size_t> okByPath;
  bool anyFolder = false;
  for (size_t i = 0; i < listing.size(); ++i) {
    const ListedFile& row = listing.row(i);
    if (row.check != Check::Ok) continue;
    okRows.push_back(i);
    okByPath.emplace(row.path, i);
    anyFolder = anyFolder || row.isDir;
  }
  std::unordered_map<size_t, std::vector<size_t>> after;  // row -> rows that must follow it
  std::unordered_map<size_t, int> waitsFor;
  auto mustPrecede = [&](size_t first, size_t then) {
    after[first].push_back(then);
    ++waitsFor[then];
  };
  for (const size_t i : okRows) {
    const ListedFile& row = listing.row(i);
    // Taking the name of a row that moves away: after that row.
    if (const auto it = okByPath.find(pathIn(folderOf(row.path), row.newName));
        it != okByPath.end() && it->second != i) {
      mustPrecede(it->second, i);
    }
    if (!anyFolder) continue;
    // Inside a folder that is renamed too: before that folder.
    for (std::string_view up = folderOf(row.path); !up.empty(); up = folderOf(up)) {
      const auto it = okByPath.find(up);
      if (it != okByPath.end() && listing.row(it->second).isDir) mustPrecede(i, it->second);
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
  std::unordered_map<Text, std::vector<size_t>> byTarget;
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
      byTarget[foldedKey(folderOf(row.path), row.newName)].push_back(i);
    }
  }
  for (const auto& [target, rows] : byTarget) {
    if (rows.size() < 2) continue;
    for (const size_t i : rows) listing.row(i).check = Check::Duplicate;
  }
  Plan plan;
  for (bool ringFound = true; ringFound;) {
    ringFound = false;
    markTakenTargets(listing);
    plan.order = orderRenames(listing, ringFound);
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

Text renameSummary(const Plan& plan) {
  static const char* const shortNames[kCheckCount] = {"",           "不变",  "排除",   "不含关键字",
                                                      "名称不合法", "重名",  "已存在", "无法发送",
                                                      "未选中",     "文件夹"};
  std::string text = "将重命名 " + groupedNumber(plan.order.size()) + " 个";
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

}  // namespace netdisk
