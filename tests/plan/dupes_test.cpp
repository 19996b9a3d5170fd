// Duplicates grouped by md5 and size (and name), one file of each group kept by a rule.
#include "plan/dupes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/words.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

struct File {
  const char* path;
  const char* md5;
  std::int64_t size;
  std::int64_t mtime;
  bool folder = false;
};

Listing listingOf(const std::vector<File>& files) {
  Listing listing;
  for (const File& file : files) {
    ListedFile row;
    row.path = codepage::utf8ToGbk(file.path);
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.isDir = file.folder;
    row.meta.md5 = file.md5;
    row.meta.size = file.size;
    row.meta.mtime = file.mtime;
    listing.append(row);
  }
  return listing;
}

// "check group" per row ("check" alone for a row in no group).
std::vector<std::string> outcomeOf(const Plan& plan) {
  std::vector<std::string> rows;
  for (const PlannedRow& row : plan.rows)
    rows.push_back(std::string(wordOf(row.check)) +
                   (row.group == kNoRow ? "" : " " + std::to_string(row.group)));
  return rows;
}

TEST(PlanDupes, GroupsByMd5AndSizeAndKeepsOneByTheRule) {
  // Two groups (b and c, a later; d, e, f) in list order; g has b's md5 but another size; h has
  // no md5; i is a folder.
  const std::vector<File> files = {{"/x/b.txt", "m1", 10, 300}, {"/y/a.txt", "m2", 20, 100},
                                   {"/x/c.txt", "m1", 10, 200}, {"/long/er/d.txt", "m2", 20, 100},
                                   {"/z/e.TXT", "m2", 20, 50},  {"/g.txt", "m1", 11, 1},
                                   {"/h.txt", "", 10, 1},       {"/i", "", -1, 1, true}};
  const Listing listing = listingOf(files);
  struct Case {
    KeepRule keep;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {KeepRule::Oldest,
       {"ok 0", "ok 1", "kept 0", "ok 1", "kept 1", "unique", "filtered", "filtered"}},
      // Newest: a tie of a.txt and d.txt at 100 goes to the path that sorts first.
      {KeepRule::Newest,
       {"kept 0", "ok 1", "ok 0", "kept 1", "ok 1", "unique", "filtered", "filtered"}},
      // Shortest: paths of equal length go to the one that sorts first.
      {KeepRule::ShortestPath,
       {"kept 0", "kept 1", "ok 0", "ok 1", "ok 1", "unique", "filtered", "filtered"}},
      {KeepRule::LongestPath,
       {"kept 0", "ok 1", "ok 0", "kept 1", "ok 1", "unique", "filtered", "filtered"}},
      {KeepRule::First,
       {"kept 0", "kept 1", "ok 0", "ok 1", "ok 1", "unique", "filtered", "filtered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.keep));
    DupesRequest request;
    request.keep = c.keep;
    const Plan plan = planDupes(listing, request);
    EXPECT_EQ(outcomeOf(plan), c.expected);
    EXPECT_EQ(plan.groups, 2u);
    EXPECT_EQ(plan.order.size(), 3u);  // never the last copy: one of each group stays
    EXPECT_EQ(plan.operation, Operation::Delete);
  }
  // The user's choice wins over the rule in its group.
  DupesRequest chosen;
  chosen.keepRows = {3};
  EXPECT_EQ(outcomeOf(planDupes(listing, chosen)),
            (std::vector<std::string>{"ok 0", "ok 1", "kept 0", "kept 1", "ok 1", "unique",
                                      "filtered", "filtered"}));
  EXPECT_EQ(bytesFreed(listing, planDupes(listing, {})), 10 + 20 + 20);
}

TEST(PlanDupes, ByNameTheNamesMustMatchWithAsciiCaseIgnored) {
  const Listing listing = listingOf({{"/a/Report.PDF", "m", 5, 1},
                                     {"/b/report.pdf", "m", 5, 2},
                                     {"/c/copy of report.pdf", "m", 5, 3}});
  DupesRequest request;
  request.by = DupesKey::Md5Name;
  EXPECT_EQ(outcomeOf(planDupes(listing, request)),
            (std::vector<std::string>{"kept 0", "ok 0", "unique"}));
  request.by = DupesKey::Md5;
  EXPECT_EQ(outcomeOf(planDupes(listing, request)),
            (std::vector<std::string>{"kept 0", "ok 0", "ok 0"}));
}

TEST(PlanDupes, NoGroupSaysSo) {
  const Listing listing = listingOf({{"/a.txt", "m1", 5, 1}, {"/b.txt", "m2", 5, 1}});
  const Plan plan = planDupes(listing, {});
  EXPECT_EQ(plan.groups, 0u);
  EXPECT_TRUE(plan.order.empty());
  EXPECT_EQ(codepage::gbkToUtf8(dupesSummary(listing, plan)), "没有找到重复的文件");
}

}  // namespace
}  // namespace netdisk
