#include "plan/dupes.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "listing/meta_texts.h"
#include "listing/row_texts.h"
#include "plan/plan_checks.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using namespace plan_checks;

// The next byte of a name with A-Z folded, as the service compares names (a two-byte character
// taken whole).
template <typename Visit>
void foldedBytes(std::string_view name, const Visit& visit) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (codepage::characterSize(name, i) == 2) {
      visit(c);
      c = name[++i];
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 0x20);
    }
    visit(c);
  }
}

// A hash of what makes files the same: md5, size, and (by name) the folded name.
std::uint64_t hashOf(const ListedFile& file, DupesKey by) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](char c) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  };
  for (const char c : file.meta.md5) mix(c);
  for (int shift = 0; shift < 64; shift += 8) mix(static_cast<char>(file.meta.size >> shift));
  if (by == DupesKey::Md5Name) foldedBytes(file.name, mix);
  return hash;
}

// The folded name as a text, for comparing names whose hashes meet.
std::string foldedName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  foldedBytes(name, [&folded](char c) { folded += c; });
  return folded;
}

// Whether two files are the same by `by` (their hashes being equal).
bool sameFile(const ListedFile& a, const ListedFile& b, DupesKey by) {
  if (a.meta.size != b.meta.size || a.meta.md5 != b.meta.md5) return false;
  return by == DupesKey::Md5 || foldedName(a.name) == foldedName(b.name);
}

// Whether file `a` stays rather than file `b` by the rule; ties by path, then list order.
bool keptBefore(const Listing& listing, KeepRule keep, std::size_t a, std::size_t b) {
  const ListedFile& x = listing.row(a);
  const ListedFile& y = listing.row(b);
  // A time the service did not give is neither oldest nor newest.
  const auto time = [](const ListedFile& f, bool newest) {
    if (f.meta.mtime == FileMeta::kUnknown) return newest ? INT64_MIN : INT64_MAX;
    return f.meta.mtime;
  };
  switch (keep) {
    case KeepRule::Oldest:
      if (time(x, false) != time(y, false)) return time(x, false) < time(y, false);
      break;
    case KeepRule::Newest:
      if (time(x, true) != time(y, true)) return time(x, true) > time(y, true);
      break;
    case KeepRule::ShortestPath:
      if (x.path.size() != y.path.size()) return x.path.size() < y.path.size();
      break;
    case KeepRule::LongestPath:
      if (x.path.size() != y.path.size()) return x.path.size() > y.path.size();
      break;
    case KeepRule::First:
      return a < b;
  }
  if (x.path != y.path) return x.path < y.path;
  return a < b;
}

}  // namespace

Plan planDupes(const Listing& listing, const DupesRequest& request) {
  Plan plan;
  plan.operation = Operation::Delete;
  plan.grouped = true;
  plan.rows.resize(listing.size());
  // The files that may be compared, with the hash of what makes them the same.
  std::vector<std::pair<std::uint64_t, std::size_t>> candidates;
  candidates.reserve(listing.size());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const ListedFile& file = listing.row(i);
    PlannedRow& row = plan.rows[i];
    row.check = commonCheck(file, listing.keyword(), request.filter);
    if (row.check != Check::Ok) continue;
    // md5 alone never decides: without a size (or an md5) a file is not compared.
    if (file.isDir || file.meta.md5.empty() || file.meta.size == FileMeta::kUnknown) {
      row.check = Check::Filtered;
      continue;
    }
    candidates.emplace_back(hashOf(file, request.by), i);
  }
  std::sort(candidates.begin(), candidates.end());
  std::vector<bool> chosen(listing.size(), false);
  for (const std::size_t row : request.keepRows)
    if (row < listing.size()) chosen[row] = true;
  // Each run of equal hashes is a group of files, split by the whole key where hashes meet; a
  // group is its first listed file and its place in `members`.
  std::vector<std::size_t> members;
  struct Group {
    std::size_t first, begin, end;
  };
  std::vector<Group> groups;
  std::vector<std::size_t> run;
  for (std::size_t begin = 0; begin < candidates.size();) {
    std::size_t end = begin + 1;
    while (end < candidates.size() && candidates[end].first == candidates[begin].first) ++end;
    run.clear();
    for (std::size_t k = begin; k < end; ++k) run.push_back(candidates[k].second);
    // Rows in list order (the sort kept them so within a hash); split off those unlike the first.
    while (!run.empty()) {
      const ListedFile& head = listing.row(run.front());
      const std::size_t start = members.size();
      std::vector<std::size_t> rest;
      for (const std::size_t row : run)
        (sameFile(head, listing.row(row), request.by) ? members : rest).push_back(row);
      if (members.size() - start == 1) {
        plan.rows[members.back()].check = Check::Unique;
        members.pop_back();
      } else {
        groups.push_back({members[start], start, members.size()});
      }
      run.swap(rest);
    }
    begin = end;
  }
  // Groups numbered in the order of their first listed file.
  std::sort(groups.begin(), groups.end(),
            [](const Group& a, const Group& b) { return a.first < b.first; });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::size_t kept = members[groups[g].begin];
    bool byUser = false;
    for (std::size_t m = groups[g].begin; m < groups[g].end; ++m) {
      const std::size_t row = members[m];
      if (chosen[row] && !byUser) {
        kept = row;
        byUser = true;
      } else if (!byUser && keptBefore(listing, request.keep, row, kept)) {
        kept = row;
      }
    }
    for (std::size_t m = groups[g].begin; m < groups[g].end; ++m) {
      const std::size_t row = members[m];
      plan.rows[row].group = g;
      plan.rows[row].check = row == kept ? Check::Kept : Check::Ok;
    }
  }
  plan.groups = groups.size();
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (plan.rows[i].check == Check::Ok) plan.order.push_back(i);
  count(listing, plan);
  return plan;
}

std::int64_t bytesFreed(const Listing& listing, const Plan& plan) {
  std::int64_t bytes = 0;
  for (const std::size_t row : plan.order) {
    const std::int64_t size = listing.row(row).meta.size;
    if (size > 0) bytes += size;
  }
  return bytes;
}

Text dupesSummary(const Listing& listing, const Plan& plan) {
  if (plan.groups == 0) return codepage::utf8ToGbk("没有找到重复的文件");
  return codepage::utf8ToGbk("将删除 " + groupedNumber(plan.order.size()) + " 个重复文件（共 " +
                             sizeText(bytesFreed(listing, plan)) + "），分 " +
                             groupedNumber(plan.groups) + " 组，每组保留 1 个");
}

}  // namespace netdisk
